// What a kind of step is measured and judged with: the plan, the bench and the steps already
// finished.
#pragma once

#include <cstdint>
#include <vector>

#include "station/Measurement.h"
#include "station/Plan.h"
#include "station/Results.h"

namespace station {

struct StepRun {
  const Plan& plan;
  // How often the step is measured.
  std::int32_t repeats = 1;
  Measurement& measurement;
  // The steps before this one, in the plan's order.
  const std::vector<StepResult>& done;
};

}  // namespace station
