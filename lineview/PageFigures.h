// What the line's pages show beside the line's statistics (LineStatistics.h): each point's
// series of values over a window of its runs, for its histogram, its individuals chart with the
// chart's limits and the window's capability, the units of a page of the units' list, and the
// runs' durations from the store's counts. Plain values from the store's rows.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lineview/LineStatistics.h"
#include "station/Results.h"
#include "store/DurationTallies.h"
#include "store/LineTallies.h"
#include "store/PageQueries.h"
#include "store/ResultsStore.h"

namespace lineview {

// Which point of a plan a page is of: the same in every run of the plan.
struct PointRef {
  std::string plan;
  std::int32_t step = 0;   // from 1
  std::int32_t point = 0;  // from 1, in the step's order
  auto operator<=>(const PointRef&) const = default;
};
PointRef RefOf(const store::PointKey& key);

// "step name #point quantity at f Hz", or "step N name" for a step (point 0).
std::string PointLabel(const store::PointKey& key);

// Seconds since 1970 of a time the runs record (YYYY-MM-DDTHH:MM:SSZ); empty for another text.
std::optional<std::int64_t> UtcSeconds(const std::string& text);

// A unit (a serial) as the units' list shows it: its attempts and its latest run.
struct UnitRow {
  std::string serial;
  std::int32_t attempts = 0;
  store::RunSummary latest;
};
// The units of the runs, by serial; a unit's latest run is the last to start (of equal starts,
// the last listed).
std::vector<UnitRow> UnitsOf(const std::vector<store::RunSummary>& runs);

// A value and how many runs had it.
struct CountedValue {
  double value = 0.0;
  std::int64_t runs = 0;
};

// The seconds the ended runs took, by station, each with its count, shortest first.
std::map<std::string, std::vector<CountedValue>> DurationsByStation(
    const std::vector<store::DurationCount>& durations);

// The value of `q` (0 to 1) of the values, each as many times as its runs, by linear
// interpolation between the nearest ranks.
double Quantile(std::vector<CountedValue> values, double q);

// One point over the runs that measured it, by their start (store::PointValue's rows): its
// finite values, and for each the run's serial and start. Its name and limits are those of its
// latest run.
struct PointSeries {
  store::PointKey key;
  station::Limits limits;
  std::vector<double> values;
  std::vector<std::string> serials;
  std::vector<std::string> starts;
  std::int32_t notFinite = 0;  // values left out
};
PointSeries SeriesOf(const PointRef& ref, const std::vector<store::PointValue>& values);
store::MeasuredPoint MeasuredOf(const PointRef& ref);
PointRef RefOf(const store::MeasuredPoint& point);

// The mean, sample standard deviation and Cpk of a point's values (those of a window of its
// runs), from the values themselves; as the statistics' Capability, with the same reasons for a
// figure that has none.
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
