// A sweep step: the eleven sweep frequencies at one level, each judged against its limits from a
// mask or a reference curve. Its reading from the plan, its measuring and judging, and what it
// measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "station/Results.h"

namespace station {

struct Plan;
struct StepReading;
struct StepRun;

// The limits of a sweep at each of its eleven frequencies, in the sweep's order.
struct SweepStep {
  static constexpr StepKind Kind = StepKind::Sweep;
  static constexpr StepKindReports Reports{.levelPlot = true};
  std::int32_t channel = 1;
  std::int32_t levelDb = 0;
  std::int32_t microphone = 1;
  std::int32_t settleMs = 0;
  std::vector<Limits> levels;  // one per sweep frequency
  std::optional<double> standardDeviation;
};

void ReadStep(const StepReading& reading, SweepStep& sweep);
// Each repeat's eleven levels, a point judged per frequency.
void MeasureStep(const SweepStep& sweep, const StepRun& run, StepResult& result);
// The eleven sweep frequencies.
std::vector<double> LevelFrequencies(const SweepStep& sweep);
std::optional<std::int32_t> MicrophoneOf(const SweepStep& sweep);
std::size_t PointCount(const SweepStep& sweep, const Plan& plan);

}  // namespace station
