// Reading a plan file strictly: every key known, every value of its type and within the device's
// range, every required field present, the reference curves it names read as well; refused with
// the file, line, column and key before anything touches the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "station/Plan.h"
#include "station/PlanError.h"

namespace station {

// What the device and its measurement can do, as the program that drives it sets it.
struct MeasurementRanges {
  double lowestFrequencyHz = 0.0;
  double highestFrequencyHz = 0.0;
  std::int32_t lowestToneLevelDb = 0;
  std::int32_t lowestSweepLevelDb = 0;
  std::int32_t highestLevelDb = 0;
  std::int32_t longestSettleMs = 0;
  std::int32_t mostRepeats = 0;
};

// The settle time a step waits when its plan sets none: the window's.
inline constexpr std::int32_t DefaultPlanSettleMs = 1000;

// Reads the plan at `file` (within PlanLimits, its curves within CurveLimits); a relative
// program or reference curve path is taken from the plan's folder. Throws PlanFileError when a
// file cannot be read, PlanError when its text is wrong.
Plan ReadPlan(const std::string& file, const MeasurementRanges& ranges);

// Reads a plan from `text`, as if it were the file `file`; what ReadPlan does after reading it.
Plan ParsePlanText(const std::string& file, const std::string& text,
                   const MeasurementRanges& ranges);

// The frequencies a tone or sweep step measures its levels at (none for a balance), and those
// two steps have in common, in the first one's order.
std::vector<double> StepFrequencies(const PlanStep& step);
std::vector<double> CommonFrequencies(const PlanStep& a, const PlanStep& b);

// The points the step of `plan` reports: a tone's level, spectral maximum and distortion, a
// sweep's eleven levels, a balance's differences at the frequencies its steps share.
std::size_t StepPoints(const Plan& plan, const PlanStep& step);

}  // namespace station
