#include "measure/PlanRanges.h"

#include <cstdint>

#include "measure/MeasurementRanges.h"

namespace measure {

namespace {

// Repeats of one step: enough for a spread, few enough for a line.
constexpr std::int32_t MostRepeats = 100;

}  // namespace

station::MeasurementRanges PlanRanges() {
  return {device::LowestFrequency,
          HighestFrequency,
          static_cast<std::int32_t>(LowestToneLevel),
          static_cast<std::int32_t>(LowestSweepLevel),
          static_cast<std::int32_t>(HighestLevel),
          static_cast<std::int32_t>(LongestSettleMs),
          MostRepeats};
}

}  // namespace measure
