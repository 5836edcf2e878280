#include "lineview/LineStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace lineview {
namespace {

constexpr std::size_t DayLength = 10;  // YYYY-MM-DD of an ISO 8601 time
// Cpk's denominator: three standard deviations to a limit.
constexpr double CpkSigmas = 3.0;

Figure Defined(double value) { return {value, ""}; }
Figure Undefined(std::string reason) { return {std::nullopt, std::move(reason)}; }

Figure Ratio(std::int64_t part, std::int64_t whole, const char* noWhole) {
  if (whole == 0) return Undefined(noWhole);
  return Defined(static_cast<double>(part) / static_cast<double>(whole));
}

// --- Yields ---

struct UnitKey {
  std::string plan;
  std::string serial;
  auto operator<=>(const UnitKey&) const = default;
};

using GroupKey = std::tuple<std::string, std::string, std::string>;  // plan, station, day

void AddUnit(YieldRow& row, const std::vector<const store::RunTally*>& attempts) {
  const auto passed = [](const store::RunTally* run) {
    return run->outcome == store::RunOutcome::Pass;
  };
  const auto completed = [](const store::RunTally* run) {
    return run->outcome != store::RunOutcome::Incomplete;
  };
  ++row.units;
  row.runs += static_cast<std::int64_t>(attempts.size());
  row.incompleteRuns += std::count_if(attempts.begin(), attempts.end(),
                                      [&](const auto* run) { return !completed(run); });
  if (completed(attempts.front())) {
    ++row.firstCompleted;
    if (passed(attempts.front())) ++row.firstPassed;
    if (passed(attempts.front()) || (attempts.size() > 1 && passed(attempts[1]))) {
      ++row.passedBySecond;
    }
  }
  if (completed(attempts.back())) {
    ++row.lastCompleted;
    if (passed(attempts.back())) ++row.lastPassed;
  }
}

std::vector<YieldRow> Yields(const std::vector<store::RunTally>& runs) {
  std::map<UnitKey, std::vector<const store::RunTally*>> units;
  for (const store::RunTally& run : runs) units[{run.plan, run.serial}].push_back(&run);
  std::map<GroupKey, YieldRow> groups;
  for (auto& [unit, attempts] : units) {
    std::stable_sort(attempts.begin(), attempts.end(), [](const auto* a, const auto* b) {
      return std::tie(a->startUtc, a->id) < std::tie(b->startUtc, b->id);
    });
    const store::RunTally& first = *attempts.front();
    const std::string day = first.startUtc.substr(0, DayLength);
    for (const GroupKey& key : {GroupKey{unit.plan, "", ""}, GroupKey{unit.plan, first.station, ""},
                                GroupKey{unit.plan, "", day}}) {
      YieldRow& row = groups[key];
      std::tie(row.plan, row.station, row.day) = key;
      AddUnit(row, attempts);
    }
  }
  std::vector<YieldRow> rows;
  for (auto& [key, row] : groups) {
    constexpr const char* NoFirst = "no unit's first attempt has a verdict";
    row.firstPassYield = Ratio(row.firstPassed, row.firstCompleted, NoFirst);
    row.secondPassYield = Ratio(row.passedBySecond, row.firstCompleted, NoFirst);
    row.lastPassYield =
        Ratio(row.lastPassed, row.lastCompleted, "no unit's last attempt has a verdict");
    rows.push_back(std::move(row));
  }
  // Per plan: the whole, then each station, then each day.
  const auto level = [](const YieldRow& row) {
    return row.station.empty() && row.day.empty() ? 0 : row.day.empty() ? 1 : 2;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const YieldRow& a, const YieldRow& b) {
    return std::make_tuple(a.plan, level(a), a.station, a.day) <
           std::make_tuple(b.plan, level(b), b.station, b.day);
  });
  return rows;
}

// --- Pareto ---

auto Identity(const store::PointKey& key) {
  return std::tie(key.plan, key.stepIndex, key.stepName, key.pointIndex, key.quantity,
                  key.frequencyHz);
}

struct KeyOrder {
  bool operator()(const store::PointKey& a, const store::PointKey& b) const {
    return Identity(a) < Identity(b);
  }
};

std::vector<ParetoRow> Pareto(const std::vector<store::FailureTally>& failures,
                              const std::map<store::RunId, const store::RunTally*>& runs,
                              bool steps) {
  std::map<store::PointKey, std::pair<std::map<std::string, bool>, std::int64_t>, KeyOrder> failed;
  for (const store::FailureTally& failure : failures) {
    if ((failure.key.pointIndex == 0) != steps) continue;
    const auto run = runs.find(failure.run);
    if (run == runs.end()) continue;
    auto& [units, count] = failed[failure.key];
    units[run->second->serial] = true;
    ++count;
  }
  std::vector<ParetoRow> rows;
  for (const auto& [key, tally] : failed) {
    rows.push_back({key, static_cast<std::int64_t>(tally.first.size()), tally.second});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ParetoRow& a, const ParetoRow& b) {
    return std::tie(b.units, b.runs) < std::tie(a.units, a.runs);
  });
  return rows;
}

// --- Capability ---

void Merge(store::ValueSums& into, const store::ValueSums& more) {
  if (more.count == 0) return;
  into.minimum = into.count == 0 ? more.minimum : std::min(into.minimum, more.minimum);
  into.maximum = into.count == 0 ? more.maximum : std::max(into.maximum, more.maximum);
  into.count += more.count;
  into.sum += more.sum;
  into.sumOfSquares += more.sumOfSquares;
}

Capability Capable(const store::ValueSums& sums, double reference,
                   const std::optional<double>& lower, const std::optional<double>& upper) {
  Capability capability;
  capability.count = sums.count;
  if (sums.count == 0) {
    capability.mean = capability.standardDeviation = capability.cpk = Undefined("no value");
    return capability;
  }
  const double n = static_cast<double>(sums.count);
  const double mean = reference + sums.sum / n;
  capability.mean = Defined(mean);
  if (sums.count < 2) {
    capability.standardDeviation = capability.cpk = Undefined("fewer than two values");
    return capability;
  }
  // Equal values have no spread at all, whatever the sums' rounding says.
  const double variance =
      sums.minimum == sums.maximum
          ? 0.0
          : std::max(0.0, (sums.sumOfSquares - sums.sum * sums.sum / n) / (n - 1.0));
  const double s = std::sqrt(variance);
  capability.standardDeviation = Defined(s);
  if (s == 0.0) {
    capability.cpk = Undefined("the values do not vary (s = 0)");
    return capability;
  }
  double nearest = std::numeric_limits<double>::infinity();
  if (upper) nearest = std::min(nearest, *upper - mean);
  if (lower) nearest = std::min(nearest, mean - *lower);
  capability.cpk = std::isfinite(nearest) ? Defined(nearest / (CpkSigmas * s))
                                          : Undefined("the point has no limit");
  return capability;
}

struct LimitedPoint {
  store::PointKey key;
  std::optional<double> lower;
  std::optional<double> upper;
};

auto LimitedIdentity(const LimitedPoint& point) {
  return std::tuple_cat(Identity(point.key), std::tie(point.lower, point.upper));
}

struct LimitedOrder {
  bool operator()(const LimitedPoint& a, const LimitedPoint& b) const {
    return LimitedIdentity(a) < LimitedIdentity(b);
  }
};

// Every station's sums of one limited point.
struct PointStations {
  double reference = 0.0;
  std::map<std::string, const store::PointSums*> stations;
};

CapabilityRow CapabilityOf(const LimitedPoint& point, const PointStations& sums) {
  CapabilityRow row{point.key, point.lower, point.upper, {}, {}, 0, {}};
  store::ValueSums all, passing;
  std::int64_t beyond = 0;
  for (const auto& [station, tally] : sums.stations) {
    Merge(all, tally->all);
    Merge(passing, tally->passingRuns);
    beyond += tally->beyondLimits;
    row.unmeasured += tally->unmeasured;
  }
  row.all = Capable(all, sums.reference, point.lower, point.upper);
  row.passingRuns = Capable(passing, sums.reference, point.lower, point.upper);
  row.beyondLimitsShare = Ratio(beyond + row.unmeasured, all.count + row.unmeasured, "no value");
  return row;
}

StationRow StationAgainstOthers(const LimitedPoint& point, const PointStations& sums,
                                const std::string& station) {
  StationRow row{point.key, point.lower, point.upper, station, {}, {}, {}, {}, {}};
  store::ValueSums here, others;
  for (const auto& [name, tally] : sums.stations)
    Merge(name == station ? here : others, tally->all);
  row.atStation = Capable(here, sums.reference, point.lower, point.upper);
  row.others = Capable(others, sums.reference, point.lower, point.upper);
  if (!row.atStation.mean.value || !row.others.mean.value) {
    row.difference = row.toleranceShare = row.welchT = Undefined("no value on one side");
    return row;
  }
  const double difference = *row.atStation.mean.value - *row.others.mean.value;
  row.difference = Defined(difference);
  row.toleranceShare = point.lower && point.upper && *point.upper > *point.lower
                           ? Defined(difference / (*point.upper - *point.lower))
                           : Undefined("the point has not two limits");
  if (!row.atStation.standardDeviation.value || !row.others.standardDeviation.value) {
    row.welchT = Undefined("fewer than two values on one side");
    return row;
  }
  const double s1 = *row.atStation.standardDeviation.value;
  const double s2 = *row.others.standardDeviation.value;
  const double error = std::sqrt(s1 * s1 / static_cast<double>(here.count) +
                                 s2 * s2 / static_cast<double>(others.count));
  row.welchT = error > 0.0 ? Defined(difference / error) : Undefined("the values do not vary");
  return row;
}

}  // namespace

LineStatistics ComputeLineStatistics(const store::LineTallies& tallies) {
  LineStatistics statistics;
  statistics.yields = Yields(tallies.runs);
  std::map<store::RunId, const store::RunTally*> runs;
  for (const store::RunTally& run : tallies.runs) runs[run.id] = &run;
  statistics.steps = Pareto(tallies.failures, runs, true);
  statistics.points = Pareto(tallies.failures, runs, false);

  std::map<LimitedPoint, PointStations, LimitedOrder> points;
  for (const store::PointSums& sums : tallies.points) {
    if (!sums.lower && !sums.upper) continue;
    PointStations& entry = points[{sums.key, sums.lower, sums.upper}];
    entry.reference = sums.reference;
    entry.stations[sums.station] = &sums;
  }
  for (const auto& [point, sums] : points) {
    statistics.capability.push_back(CapabilityOf(point, sums));
    // A station is compared only with others beside it.
    if (sums.stations.size() < 2) continue;
    for (const auto& [station, tally] : sums.stations) {
      statistics.stations.push_back(StationAgainstOthers(point, sums, station));
    }
  }
  return statistics;
}

}  // namespace lineview
