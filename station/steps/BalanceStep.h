// A balance step: the difference first - second of two earlier steps' levels at the frequencies
// both measured, within plus or minus a limit; nothing more is measured. Its reading from the
// plan, its judging and what it measures.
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

struct BalanceStep {
  static constexpr StepKind Kind = StepKind::Balance;
  static constexpr StepKindReports Reports{};
  std::int32_t first = 0;  // indexes into Plan::steps
  std::int32_t second = 0;
  double limitDb = 0.0;
};

// Reads the two earlier steps it compares and its limit; a balance is measured once.
void ReadStep(const StepReading& reading, BalanceStep& balance);
// A point per common frequency, from the two steps' results.
void MeasureStep(const BalanceStep& balance, const StepRun& run, StepResult& result);
// None: a balance measures no level of its own.
std::vector<double> LevelFrequencies(const BalanceStep& balance);
std::optional<std::int32_t> MicrophoneOf(const BalanceStep& balance);
// A difference per frequency its two steps share.
std::size_t PointCount(const BalanceStep& balance, const Plan& plan);

}  // namespace station
