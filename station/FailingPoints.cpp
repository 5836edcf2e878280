/*
 * Collects pointers to the failing points of the steps and sorts them by margin; the run must
 * outlive the list.
 */
#include "station/FailingPoints.h"

#include <algorithm>
#include <limits>

namespace station {

std::vector<FailingPoint> FailingPointsWorstFirst(const RunResult& run) {
  std::vector<FailingPoint> failing;
  for (const StepResult& step : run.steps)
    for (const PointResult& point : step.points)
      if (point.verdict == Verdict::Fail) failing.push_back({&step, &point});
  const auto badness = [](const FailingPoint& f) {
    // Minus infinity puts a missing margin first: none, then -3, then -0.5.
    return f.point->margin.value_or(-std::numeric_limits<double>::infinity());
  };
  std::stable_sort(
      failing.begin(), failing.end(),
      [&](const FailingPoint& a, const FailingPoint& b) { return badness(a) < badness(b); });
  return failing;
}

}  // namespace station
