// What a plan may ask of the device, as `run` and `check` read plans: the measurement's ranges
// and the repeats of one step.
#pragma once

#include "station/PlanReader.h"

namespace measure {

station::MeasurementRanges PlanRanges();

}  // namespace measure
