// What the line's statistics are computed from, as the store reads it for a filter: one row per
// run (its unit, plan, station, start and outcome), one per failed step or point, and the sums of
// each point's values per plan and station. Plain values: the statistics (lineview/) need no
// engine, and the sums let the store add up millions of points where they lie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace store {

// One run, with what its unit's attempts are ordered and grouped by.
struct RunTally {
  RunId id = 0;
  std::string serial;
  std::string plan;
  std::string station;
  std::string startUtc;
  RunOutcome outcome = RunOutcome::Incomplete;
};

// Which step or point a figure belongs to. A point is one of its step's points, named by its
// index, quantity and frequency; pointIndex 0 names the step itself.
struct PointKey {
  std::string plan;
  std::int32_t stepIndex = 0;
  std::string stepName;
  std::int32_t pointIndex = 0;
  std::string quantity;
  double frequencyHz = 0.0;
};

// A step (pointIndex 0) or a point that failed in a run.
struct FailureTally {
  RunId run = 0;
  PointKey key;
};

// Sums of one side of a point's values: the measured values (the points' means) that are finite.
// Sums are of the value minus `reference` (a limit, or the middle of two), so that the squares
// keep their digits when the values lie far from 0.
struct ValueSums {
  std::int64_t count = 0;
  double sum = 0.0;
  double sumOfSquares = 0.0;
  double minimum = 0.0;  // of the values themselves; meaningless when count is 0
  double maximum = 0.0;
};

// A point with limits at one station: its values in every run, and in the runs that passed.
struct PointSums {
  PointKey key;
  std::string station;
  std::optional<double> lower;
  std::optional<double> upper;
  double reference = 0.0;
  ValueSums all;
  ValueSums passingRuns;
  std::int64_t beyondLimits = 0;  // finite values outside a limit
  std::int64_t unmeasured = 0;    // values not finite (no reading): beyond its limits
};

struct LineTallies {
  std::vector<RunTally> runs;  // by unit, plan and start
  std::vector<FailureTally> failures;
  std::vector<PointSums> points;  // by point and station
};

}  // namespace store
