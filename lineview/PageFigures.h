// The figures the line's pages show, computed from the store's rows as plain values: yields by
// day and station, the Pareto of failing steps and points, the runs' durations, and per point
// its series over the runs, its capability and its individuals chart's limits.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "station/Results.h"
#include "store/ResultsStore.h"

namespace lineview {

// The units whose first attempt began on a day (the UTC date) at a station: how many, how many
// passed at that first attempt, and how many passed at their latest. A unit is a serial under
// one plan; an incomplete attempt does not pass.
struct YieldRow {
  std::string day;
  std::string station;
  std::int32_t units = 0;
  std::int32_t firstPass = 0;
  std::int32_t finalPass = 0;
};
// By day, then station.
std::vector<YieldRow> YieldsByDayAndStation(const std::vector<store::RunSummary>& runs);

// One point of a plan, the same in every run of it.
struct PointKey {
  std::string plan;
  std::int32_t step = 0;   // from 1
  std::int32_t point = 0;  // from 1, in the step's order
  auto operator<=>(const PointKey&) const = default;
};

struct ParetoEntry {
  std::string label;
  std::int32_t failures = 0;
  std::optional<PointKey> point;  // the point a failing point's entry is
};
// The steps that failed, each counted once per run, most failures first (ties by label).
std::vector<ParetoEntry> FailingSteps(const std::vector<store::PointRow>& points);
// The points that failed, the same way.
std::vector<ParetoEntry> FailingPoints(const std::vector<store::PointRow>& points);

// Seconds since 1970 of a time the runs record (YYYY-MM-DDTHH:MM:SSZ); empty for another text.
std::optional<std::int64_t> UtcSeconds(const std::string& text);

// The seconds each ended run took, by station, in the runs' order.
std::map<std::string, std::vector<double>> DurationsByStation(
    const std::vector<store::RunSummary>& runs);

// The value of `q` (0 to 1) of sorted values, by linear interpolation between the nearest ranks.
double Quantile(std::vector<double> values, double q);

// One point over the runs that measured it, by their start: its finite values, and for each the
// run's serial and start. Its limits, name and unit are those of its latest run.
struct PointSeries {
  PointKey key;
  std::string stepName;
  station::Quantity quantity = station::Quantity::LevelDbSpl;
  double frequencyHz = 0.0;
  station::Limits limits;
  std::vector<double> values;
  std::vector<std::string> serials;
  std::vector<std::string> starts;
  std::int32_t notFinite = 0;  // values left out
};
std::map<PointKey, PointSeries> SeriesOf(const std::vector<store::PointRow>& points);
// "step name #point quantity at f Hz"
std::string PointLabel(const PointSeries& series);

struct Capability {
  std::size_t count = 0;
  std::optional<double> mean;
  std::optional<double> standardDeviation;  // sample (n - 1), from 2 values
  // min((upper - mean) / 3s, (mean - lower) / 3s) over the limits the point has.
  std::optional<double> cpk;
  std::optional<double> beyondLimits;  // the share of values outside the limits, 0 to 1
};
Capability CapabilityOf(const std::vector<double>& values, const station::Limits& limits);

// An individuals chart's centre and ±3 sigma, sigma the mean moving range of the baseline's
// values divided by d2 = 1.128; empty for fewer than two values.
struct ControlLimits {
  double centre = 0.0;
  double sigma = 0.0;
  double lower = 0.0;
  double upper = 0.0;
};
std::optional<ControlLimits> IndividualsLimits(const std::vector<double>& baseline);

}  // namespace lineview
