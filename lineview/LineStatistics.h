// The line's health from the store's tallies (store/LineTallies.h): yields per plan, station and
// day, the Pareto of failing steps and points, each limited point's capability, and each
// station's readings against the others'. Standard C++ on plain values; docs/line-statistics.md
// defines every figure. A figure that cannot be computed is absent with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/LineTallies.h"

namespace lineview {

// A figure, or why there is none.
struct Figure {
  std::optional<double> value;
  std::string undefinedBecause;  // empty when there is a value
};

// Yields of the units first tested in a group. A unit is a serial under one plan; its attempts
// are its runs of the plan in the order of their starts. An empty station or day is every one.
struct YieldRow {
  std::string plan;
  std::string station;  // of the unit's first attempt
  std::string day;      // YYYY-MM-DD (UTC) of the unit's first attempt
  std::int64_t units = 0;
  std::int64_t runs = 0;            // the units' runs, every attempt
  std::int64_t incompleteRuns = 0;  // of those, the runs without a verdict
  std::int64_t firstCompleted = 0;  // units whose first attempt has a verdict
  std::int64_t firstPassed = 0;
  std::int64_t passedBySecond = 0;  // of firstCompleted: passed at the first or second attempt
  std::int64_t lastCompleted = 0;   // units whose last attempt has a verdict
  std::int64_t lastPassed = 0;
  Figure firstPassYield;   // firstPassed / firstCompleted
  Figure secondPassYield;  // passedBySecond / firstCompleted
  Figure lastPassYield;    // lastPassed / lastCompleted
};

// A step (key.pointIndex 0) or point that failed, with the units and runs it failed.
struct ParetoRow {
  store::PointKey key;
  std::int64_t units = 0;
  std::int64_t runs = 0;
};

// The spread of a point's values against its limits.
struct Capability {
  std::int64_t count = 0;
  Figure mean;
  Figure standardDeviation;  // sample (n - 1)
  Figure cpk;
};

struct CapabilityRow {
  store::PointKey key;
  std::optional<double> lower;
  std::optional<double> upper;
  Capability all;          // every run's value
  Capability passingRuns;  // the runs that failed left out
  std::int64_t unmeasured = 0;
  Figure beyondLimitsShare;  // (beyond a limit + unmeasured) / (count + unmeasured)
};

// One station's values of a point against every other station's.
struct StationRow {
  store::PointKey key;
  std::optional<double> lower;
  std::optional<double> upper;
  std::string station;
  Capability atStation;
  Capability others;
  Figure difference;      // station's mean minus the others'
  Figure toleranceShare;  // difference / (upper - lower), both limits set
  Figure welchT;          // difference / sqrt(s1²/n1 + s2²/n2)
};

struct LineStatistics {
  std::vector<YieldRow> yields;           // per plan: all, then per station, then per day
  std::vector<ParetoRow> steps;           // by units failed, most first
  std::vector<ParetoRow> points;          // by units failed, most first
  std::vector<CapabilityRow> capability;  // by plan, step and point
  std::vector<StationRow> stations;       // by plan, step, point and station
};

LineStatistics ComputeLineStatistics(const store::LineTallies& tallies);

// The capability of `count` values of mean `mean` and sample standard deviation `s` against the
// limits: mean from one value on, s and Cpk from two (mean and s are not read below that).
Capability CapabilityOfMoments(std::int64_t count, double mean, double s,
                               const std::optional<double>& lower,
                               const std::optional<double>& upper);

}  // namespace lineview
