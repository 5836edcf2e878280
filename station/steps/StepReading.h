// What a kind of step reads its plan object with, and the readers several kinds share: the
// channel path, a quantity's limits and a file named relative to the plan.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/JsonFields.h"
#include "station/Plan.h"
#include "station/PlanReader.h"

namespace station {

struct StepReading {
  const JsonSource& source;
  // The step's object; its name, type and repeats are read already.
  const JsonFields& fields;
  const MeasurementRanges& ranges;
  // The plan so far: the steps before this one.
  const Plan& plan;
  // The step being read: a kind that is measured once sets its repeats.
  PlanStep& step;
  // The reference curves the plan's limits read, in order; a kind that reads one adds it.
  std::vector<std::string>& curveFiles;
};

// `named` as the plan names it: an absolute path as it is, a relative one from the plan's folder.
std::string PathFromPlanFolder(const std::string& planFile, const std::string& named);

// The channel (1 or 2), its microphone (the channel's own unless given) and the settle time.
struct StepPath {
  std::int32_t channel = 1;
  std::int32_t microphone = 1;
  std::int32_t settleMs = 0;
};
StepPath ReadPath(const StepReading& reading);

// The limits at `key` of `limits` when it has them: {"lower", "upper", "standard_deviation"} (no
// lower unless `lowerAllowed`), at least one of them, lower not above upper, the bounds within
// `values` and the deviation within their span.
std::optional<QuantityLimits> OptionalQuantityLimits(const StepReading& reading,
                                                     const JsonFields& limits,
                                                     const std::string& key, bool lowerAllowed,
                                                     const Range& values);

}  // namespace station
