// The failing points of a run, worst first, as every report that a person reads leads with them.
#pragma once

#include <vector>

#include "station/Results.h"

namespace station {

struct FailingPoint {
  const StepResult* step;
  const PointResult* point;
};

// Points without a margin (no value) first, then by margin from the most negative; the plan's
// order among equals. The pointers are into `run`.
std::vector<FailingPoint> FailingPointsWorstFirst(const RunResult& run);

}  // namespace station
