// A tone step: one tone, one recording per repeat, the window's readouts (the level at the tone's
// bin, the spectral maximum and the distortion) judged against the plan's limits. Its reading
// from the plan, its measuring and judging, and what it measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "station/steps/QuantityLimits.h"

namespace station {

struct Plan;
struct StepReading;
struct StepRun;

enum class DistortionMode { Thd, Tdc };

struct ToneStep {
  static constexpr StepKind Kind = StepKind::Tone;
  static constexpr StepKindReports Reports{.spectrum = true};
  std::int32_t channel = 1;
  double frequencyHz = 0.0;
  std::int32_t levelDb = 0;
  std::int32_t microphone = 1;
  DistortionMode distortion = DistortionMode::Thd;
  std::int32_t settleMs = 0;
  // Absent: the quantity is reported but not judged.
  std::optional<QuantityLimits> level;
  std::optional<QuantityLimits> maximumFrequency;
  std::optional<QuantityLimits> distortionPercent;
};

// Reads the step's own members (the plan's step object at `reading`).
void ReadStep(const StepReading& reading, ToneStep& tone);
// Each repeat's readings, its three points judged, and the last recording's spectrum.
void MeasureStep(const ToneStep& tone, const StepRun& run, StepResult& result);
// The tone's frequency.
std::vector<double> LevelFrequencies(const ToneStep& tone);
std::optional<std::int32_t> MicrophoneOf(const ToneStep& tone);
// Level, spectral maximum, distortion.
std::size_t PointCount(const ToneStep& tone, const Plan& plan);

}  // namespace station
