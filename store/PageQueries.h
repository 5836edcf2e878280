// The queries of the line's pages beyond the statistics' tallies: which points the runs
// measured, and one point's values over the runs with the little a page names them by, so that
// a point's page reads its own rows and not every point of the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/SqlConnection.h"

namespace store {

// A point of a plan's step, as every run of the plan measures it.
struct MeasuredPoint {
  std::string plan;
  std::int32_t stepIndex = 0;
  std::int32_t pointIndex = 0;
};

// One run's value of a point.
struct PointValue {
  std::string serial;
  std::string startUtc;
  std::string stepName;
  std::string quantity;
  double frequencyHz = 0.0;
  double mean = 0.0;  // not finite when the run read none
  std::optional<double> lower;
  std::optional<double> upper;
};

// Every point some run measured, by plan, step and point. `name` is the store's masked
// location, for messages.
std::vector<MeasuredPoint> QueryMeasuredPoints(SqlConnection& connection, const std::string& name);
// The point's value in every run that measured it, by the runs' starts.
std::vector<PointValue> QueryPointValues(SqlConnection& connection, const std::string& name,
                                         const MeasuredPoint& point);

}  // namespace store
