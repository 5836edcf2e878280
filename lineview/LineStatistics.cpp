/*
 * Computes the line's yields, failure rankings, capability and station comparisons from the
 * store's tallies. ComputeLineStatistics is the entry: Yields and Pareto combine ready-made counts
 * with runs and failures listed singly, taking care not to count a unit twice, while the value
 * figures are worked out from mergeable sums instead of single values. Those sums pass through
 * Capable to CapabilityOfMoments, which decides what can be stated for a given count. A figure
 * that cannot be computed carries a reason in place of a number, so no division by zero reaches a
 * page.
 */
#include "lineview/LineStatistics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include "store/YieldTallies.h"

namespace lineview {
namespace {

// Cpk's denominator: three standard deviations to a limit.
constexpr double CpkSigmas = 3.0;

Figure Defined(double value) { return {value, ""}; }
Figure Undefined(std::string reason) { return {std::nullopt, std::move(reason)}; }

// Converts before dividing, so 3 of 4 gives 0.75 and not an integer 0. An empty whole gives the
// caller's reason.
Figure Ratio(std::int64_t part, std::int64_t whole, const char* noWhole) {
  if (whole == 0) return Undefined(noWhole);
  return Defined(static_cast<double>(part) / static_cast<double>(whole));
}

// --- Yields ---

struct UnitKey {
  std::string plan;
  std::string serial;
  // Compares plan first, then serial: the same serial under two plans is two units.
  auto operator<=>(const UnitKey&) const = default;
};

using GroupKey = std::tuple<std::string, std::string, std::string>;  // plan, station, day

// The store's tallies, and the units of `runs` in their place: each unit's yields of all its
// attempts in, those of its tallied attempts (already in the tallies) out.
std::vector<YieldRow> Yields(const std::vector<store::YieldTally>& tallies,
                             const std::vector<store::RunTally>& runs) {
  std::map<GroupKey, store::YieldCounts> groups;
  // Enters the counts in three groups: the plan as a whole, the plan at the station, and the plan
  // on the day. An empty station or day in a key means all of them. A sign of -1 takes counts out
  // again.
  const auto add = [&](const std::string& plan, const std::string& station, const std::string& day,
                       const store::YieldCounts& counts, std::int64_t sign) {
    for (const GroupKey& key :
         {GroupKey{plan, "", ""}, GroupKey{plan, station, ""}, GroupKey{plan, "", day}}) {
      store::AddCounts(groups[key], counts, sign);
    }
  };
  for (const store::YieldTally& tally : tallies)
    add(tally.plan, tally.station, tally.day, tally.counts, 1);
  std::map<UnitKey, std::vector<const store::RunTally*>> units;
  for (const store::RunTally& run : runs) units[{run.plan, run.serial}].push_back(&run);
  for (auto& [unit, attempts] : units) {
    // First, second and last attempt depend on this order; the id settles equal start times so
    // that the result does not vary with the order of the input.
    std::stable_sort(attempts.begin(), attempts.end(), [](const auto* a, const auto* b) {
      return std::tie(a->startUtc, a->id) < std::tie(b->startUtc, b->id);
    });
    // copy_if keeps the sorted order, so the tallied attempts need no sort of their own.
    std::vector<const store::RunTally*> tallied;
    std::copy_if(attempts.begin(), attempts.end(), std::back_inserter(tallied),
                 [](const store::RunTally* run) { return run->tallied; });
    // Puts in the unit with all its attempts and takes out the unit as the tallies know it. With
    // one tallied attempt and one new one, the yield of the first alone goes out and that of both
    // comes in, where plain adding would count the unit twice.
    for (const auto& [some, sign] : {std::pair{&attempts, 1}, std::pair{&tallied, -1}}) {
      // Station and day come from each yield, so the two passes may touch different groups.
      // Attempts without a yield change nothing.
      if (const std::optional<store::UnitYield> yield = store::YieldOfAttempts(*some))
        add(unit.plan, yield->station, yield->day, yield->counts, sign);
    }
  }
  std::vector<YieldRow> rows;
  for (const auto& [key, counts] : groups) {
    // A group whose units all moved on to another (a run that started earlier ended later).
    if (counts.units == 0) continue;
    YieldRow row;
    std::tie(row.plan, row.station, row.day) = key;
    row.units = counts.units;
    row.runs = counts.runs;
    row.incompleteRuns = counts.incompleteRuns;
    row.firstCompleted = counts.firstCompleted;
    row.firstPassed = counts.firstPassed;
    row.passedBySecond = counts.passedBySecond;
    row.lastCompleted = counts.lastCompleted;
    row.lastPassed = counts.lastPassed;
    constexpr const char* NoFirst = "no unit's first attempt has a verdict";
    // First and second pass share one denominator so that they can be compared: 10 first attempts
    // with a verdict, 8 passed at once and 9 by the second give 0.8 and 0.9.
    row.firstPassYield = Ratio(row.firstPassed, row.firstCompleted, NoFirst);
    row.secondPassYield = Ratio(row.passedBySecond, row.firstCompleted, NoFirst);
    row.lastPassYield =
        Ratio(row.lastPassed, row.lastCompleted, "no unit's last attempt has a verdict");
    rows.push_back(std::move(row));
  }
  // Per plan: the whole, then each station, then each day.
  const auto level = [](const YieldRow& row) {
    // Without the level, the empty station of the day rows would sort them ahead of the station
    // rows.
    return row.station.empty() && row.day.empty() ? 0 : row.day.empty() ? 1 : 2;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const YieldRow& a, const YieldRow& b) {
    return std::make_tuple(a.plan, level(a), a.station, a.day) <
           std::make_tuple(b.plan, level(b), b.station, b.day);
  });
  return rows;
}

// --- Pareto ---

// The store's tallies, and the failures of `failures` beside them: each unit counted once for a
// step or point, and not again when a tallied run of it failed there.
std::vector<ParetoRow> Pareto(const std::vector<store::FailureCount>& counts,
                              const std::vector<store::FailureTally>& failures, bool steps) {
  // Units and runs.
  std::map<store::PointKey, std::pair<std::int64_t, std::int64_t>, store::PointKeyOrder> failed;
  for (const store::FailureCount& count : counts) {
    // A pointIndex of 0 marks a step's own entry, so each count belongs to exactly one of the two
    // lists, chosen by `steps`.
    if ((count.key.pointIndex == 0) != steps) continue;
    failed[count.key].first += count.units;
    failed[count.key].second += count.runs;
  }
  // Per step or point, its units here, and whether the tallies count each already.
  std::map<store::PointKey, std::map<std::string, bool>, store::PointKeyOrder> units;
  for (const store::FailureTally& failure : failures) {
    if ((failure.key.pointIndex == 0) != steps) continue;
    // try_emplace keeps an existing flag, and the flag never falls back to false: one tallied
    // failure is enough to show that the tallies count this unit here.
    bool& tallied = units[failure.key].try_emplace(failure.serial, false).first->second;
    tallied = tallied || failure.tallied;
    // Runs can be added at once, but units must wait for the whole list, since a tallied failure
    // of the same unit may follow. One untallied and one tallied failure of a unit add one run and
    // no unit.
    if (!failure.tallied) ++failed[failure.key].second;
  }
  for (const auto& [key, serials] : units) {
    for (const auto& [serial, tallied] : serials) {
      if (!tallied) ++failed[key].first;
    }
  }
  std::vector<ParetoRow> rows;
  for (const auto& [key, tally] : failed) rows.push_back({key, tally.first, tally.second});
  // The operands are swapped to put the most units first, then the most runs. Full ties keep the
  // map's key order because the sort is stable.
  std::stable_sort(rows.begin(), rows.end(), [](const ParetoRow& a, const ParetoRow& b) {
    return std::tie(b.units, b.runs) < std::tie(a.units, a.runs);
  });
  return rows;
}

// --- Capability ---

void Merge(store::ValueSums& into, const store::ValueSums& more) {
  // Empty sums have no real minimum or maximum, so they must not take part.
  if (more.count == 0) return;
  // Both extremes test `into.count` for the first values, so they have to be set before the count
  // grows.
  into.minimum = into.count == 0 ? more.minimum : std::min(into.minimum, more.minimum);
  into.maximum = into.count == 0 ? more.maximum : std::max(into.maximum, more.maximum);
  into.count += more.count;
  into.sum += more.sum;
  into.sumOfSquares += more.sumOfSquares;
}

// The sums are of differences from `reference`, which is added back for the mean. For 93, 95 and
// 96 about 94 the differences are -1, 1 and 2: sum 2, squares 6, so the mean is 94.67 and the
// variance (6 - 4/3) / 2 = 2.33. Small differences lose fewer digits in that subtraction than the
// full values would.
Capability Capable(const store::ValueSums& sums, double reference,
                   const std::optional<double>& lower, const std::optional<double>& upper) {
  // For a count of 0 the mean becomes NaN, and for 1 the divisor n - 1 is zero;
  // CapabilityOfMoments goes by the count and reports neither as a figure.
  const double n = static_cast<double>(sums.count);
  const double mean = reference + sums.sum / n;
  // Equal values have no spread at all, whatever the sums' rounding says.
  const double variance =
      sums.minimum == sums.maximum
          ? 0.0
          : std::max(0.0, (sums.sumOfSquares - sums.sum * sums.sum / n) / (n - 1.0));
  return CapabilityOfMoments(sums.count, mean, std::sqrt(variance), lower, upper);
}

// The limits are part of the identity: a point whose limits were changed gets a separate row for
// each pair, as values judged by different limits have no common Cpk.
struct LimitedPoint {
  store::PointKey key;
  std::optional<double> lower;
  std::optional<double> upper;
};

auto LimitedIdentity(const LimitedPoint& point) {
  // std::tie holds references to the limits, so the result must not outlive `point`. A missing
  // limit sorts before any number.
  return std::tuple_cat(store::PointKeyFields(point.key), std::tie(point.lower, point.upper));
}

struct LimitedOrder {
  bool operator()(const LimitedPoint& a, const LimitedPoint& b) const {
    return LimitedIdentity(a) < LimitedIdentity(b);
  }
};

// Every station's sums of one limited point.
struct PointStations {
  // One reference serves all the stations; sums taken about different references could not be
  // merged.
  double reference = 0.0;
  // Points into the caller's tallies, which must outlive this.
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
  // An unmeasured value counts as beyond the limits, and so belongs in the whole too: 95 values
  // with 3 beyond, and 2 unmeasured, give 5 / 97.
  row.beyondLimitsShare = Ratio(beyond + row.unmeasured, all.count + row.unmeasured, "no value");
  return row;
}

// Sets one station against all the others pooled. Figures are filled in from the least demanding
// to the most, and the early returns leave a reason in those that cannot be had.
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
  // Positive when this station's mean is the higher one.
  const double difference = *row.atStation.mean.value - *row.others.mean.value;
  row.difference = Defined(difference);
  // The share of the tolerance that the difference takes up, with its sign: 1.5 between limits of
  // 90 and 96 is 0.25. Equal limits are ruled out, as they would divide by zero.
  row.toleranceShare = point.lower && point.upper && *point.upper > *point.lower
                           ? Defined(difference / (*point.upper - *point.lower))
                           : Undefined("the point has not two limits");
  if (!row.atStation.standardDeviation.value || !row.others.standardDeviation.value) {
    row.welchT = Undefined("fewer than two values on one side");
    return row;
  }
  const double s1 = *row.atStation.standardDeviation.value;
  const double s2 = *row.others.standardDeviation.value;
  // Welch's form: each side brings its own variance over its own count, with no assumption that
  // they spread alike. With s of 2 from 4 values and 3 from 9, the error is sqrt(1 + 1) = 1.41.
  const double error = std::sqrt(s1 * s1 / static_cast<double>(here.count) +
                                 s2 * s2 / static_cast<double>(others.count));
  // The error is zero only if neither side varies; spread on one side is enough for a result.
  row.welchT = error > 0.0 ? Defined(difference / error) : Undefined("the values do not vary");
  return row;
}

}  // namespace

LineStatistics ComputeLineStatistics(const store::LineTallies& tallies) {
  LineStatistics statistics;
  statistics.yields = Yields(tallies.yields, tallies.runs);
  statistics.steps = Pareto(tallies.failureCounts, tallies.failures, true);
  statistics.points = Pareto(tallies.failureCounts, tallies.failures, false);

  std::map<LimitedPoint, PointStations, LimitedOrder> points;
  for (const store::PointSums& sums : tallies.points) {
    // With neither limit there is no capability to state, so the point gets no row here.
    if (!sums.lower && !sums.upper) continue;
    PointStations& entry = points[{sums.key, sums.lower, sums.upper}];
    entry.reference = sums.reference;
    // Relies on one entry per station for a point with the same limits, since a second would take
    // the place of the first. The address stays valid because `tallies` outlives the map.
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

// The count decides before the moments are looked at: with none, `mean` and `s` are ignored, and
// with one, `s` is. Callers may therefore pass NaN in those cases.
Capability CapabilityOfMoments(std::int64_t count, double mean, double s,
                               const std::optional<double>& lower,
                               const std::optional<double>& upper) {
  Capability capability;
  capability.count = count;
  if (count == 0) {
    capability.mean = capability.standardDeviation = capability.cpk = Undefined("no value");
    return capability;
  }
  capability.mean = Defined(mean);
  if (count < 2) {
    capability.standardDeviation = capability.cpk = Undefined("fewer than two values");
    return capability;
  }
  capability.standardDeviation = Defined(s);
  // Leaves before the division below, where s = 0 would give an infinity or NaN.
  if (s == 0.0) {
    capability.cpk = Undefined("the values do not vary (s = 0)");
    return capability;
  }
  // Starts at infinity so that a single limit is enough, and so that no limit at all can be told
  // afterwards. With a mean of 94, s of 1 and limits of 90 and 96 the nearest is 2 and Cpk 0.67; a
  // mean of 97 gives -0.33, as a mean beyond a limit makes it negative.
  double nearest = std::numeric_limits<double>::infinity();
  if (upper) nearest = std::min(nearest, *upper - mean);
  if (lower) nearest = std::min(nearest, mean - *lower);
  capability.cpk = std::isfinite(nearest) ? Defined(nearest / (CpkSigmas * s))
                                          : Undefined("the point has no limit");
  return capability;
}

}  // namespace lineview
