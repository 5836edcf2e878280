// The queries of the line's pages beyond the statistics' tallies: which points the runs
// measured, and one point's values over a window of its runs with the little a page names them
// by, so that a point's page reads its own window's rows, by the index of the plan's runs by
// start, and not every point of the store nor every run of a year.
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

// Which runs of a point a page shows: the latest `runs` that measured it and started within
// [from, to] (texts as ParseFilterTime makes them; an absent bound does not bound).
struct PointWindow {
  std::optional<std::string> from = std::nullopt;
  std::optional<std::string> to = std::nullopt;
  std::int64_t runs = 0;
};

// A window's values, by the runs' starts (then numbers), and whether earlier runs within its
// times measured the point too (the window holds only the latest of them).
struct WindowValues {
  std::vector<PointValue> values;
  bool earlierLeftOut = false;
};

// A page of the units' serials, in the store's order of serials: those after `after`, or from
// `from` on (a serial searched for), or the first; at most `limit`.
struct SerialPage {
  std::optional<std::string> after = std::nullopt;
  std::optional<std::string> from = std::nullopt;
  std::int64_t limit = 0;
};
// The serials of the page, found by the index of serials a step each, not by reading every run.
std::vector<std::string> QuerySerials(SqlConnection& connection, const std::string& name,
                                      const SerialPage& page);

// Every point some run measured, by plan, step and point. `name` is the store's masked
// location, for messages.
std::vector<MeasuredPoint> QueryMeasuredPoints(SqlConnection& connection, const std::string& name);
WindowValues QueryPointValues(SqlConnection& connection, const std::string& name,
                              const MeasuredPoint& point, const PointWindow& window);

}  // namespace store
