/*
 * Turns rows from the store into the plain values the pages show: labels, times, units, duration
 * quantiles, a point's series and its control limits. The functions keep no state between calls
 * and work on their arguments alone. For a point's page, SeriesOf first separates the finite
 * values from the rest, and CapabilityOf and IndividualsLimits take such lists of values. For run
 * times, DurationsByStation gives the counted lists that Quantile reads.
 */
#include "lineview/PageFigures.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "station/PointText.h"
#include "station/ResultNames.h"

namespace lineview {

namespace {

// d2 of a moving range of two values: the mean range of two normal values in sigmas.
constexpr double MovingRangeD2 = 1.128;
constexpr double ControlSigmas = 3.0;

// Reads exactly `length` characters; the caller must have checked that they lie inside the text.
// Comparing the end pointer refuses a number that stops early: "1:" would otherwise be read as 1.
bool ReadWhole(const std::string& text, std::size_t at, std::size_t length, int& value) {
  const char* first = text.data() + at;
  const auto result = std::from_chars(first, first + length, value);
  return result.ec == std::errc() && result.ptr == first + length;
}

}  // namespace

PointRef RefOf(const store::PointKey& key) { return {key.plan, key.stepIndex, key.pointIndex}; }

// Index 0 stands for the step as a whole, so a step's label carries its number and name, while a
// point's adds the quantity and frequency that tell it from its neighbours.
std::string PointLabel(const store::PointKey& key) {
  if (key.pointIndex == 0) return "step " + std::to_string(key.stepIndex) + " " + key.stepName;
  return key.stepName + " #" + std::to_string(key.pointIndex) + " " + key.quantity + " at " +
         station::FigureText(key.frequencyHz) + " Hz";
}

std::optional<std::int64_t> UtcSeconds(const std::string& text) {
  // YYYY-MM-DDTHH:MM:SSZ
  constexpr std::size_t Length = 20;
  // The length is tested first, since the indexes up to 19 and the reads below rely on it.
  if (text.size() != Length || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
      text[13] != ':' || text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadWhole(text, 0, 4, year) || !ReadWhole(text, 5, 2, month) ||
      !ReadWhole(text, 8, 2, day) || !ReadWhole(text, 11, 2, hour) ||
      !ReadWhole(text, 14, 2, minute) || !ReadWhole(text, 17, 2, second))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses days the calendar lacks, such as 30 February. Second 60 is let through for a leap
  // second and gives the same count as the first second of the next minute.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  const auto days = std::chrono::sys_days(date).time_since_epoch();
  // Whole days are turned into seconds before the time of day is added: 1970-01-02T01:01:01Z gives
  // 86400 + 3600 + 60 + 1 = 90061.
  return std::chrono::duration_cast<std::chrono::seconds>(days).count() + hour * 3600 +
         minute * 60 + second;
}

// Groups by serial alone, so runs of one serial under different plans fall into one unit, unlike
// the units of YieldRow. The map yields the rows in the order of the serials.
std::vector<UnitRow> UnitsOf(const std::vector<store::RunSummary>& runs) {
  std::map<std::string, UnitRow> units;
  for (const store::RunSummary& run : runs) {
    UnitRow& unit = units[run.identity.serial];
    // A new map entry has 0 attempts, so the first run is taken without comparing it to an empty
    // start. Starts compare as text, which follows time because their format has a fixed width
    // with the largest part first. With <=, the later listed of two equal starts wins.
    if (unit.attempts++ == 0 || unit.latest.identity.startUtc <= run.identity.startUtc)
      unit.latest = run;
    unit.serial = run.identity.serial;
  }
  std::vector<UnitRow> rows;
  for (auto& [serial, unit] : units) rows.push_back(std::move(unit));
  return rows;
}

std::map<std::string, std::vector<CountedValue>> DurationsByStation(
    const std::vector<store::DurationCount>& durations) {
  // A station gets an entry only with its first positive count, so no list in the result is empty;
  // a caller may read its back() as the longest duration.
  std::map<std::string, std::vector<CountedValue>> byStation;
  for (const store::DurationCount& count : durations)
    if (count.runs > 0)
      byStation[count.station].push_back({static_cast<double>(count.seconds), count.runs});
  for (auto& [station, values] : byStation)
    std::sort(values.begin(), values.end(),
              [](const CountedValue& a, const CountedValue& b) { return a.value < b.value; });
  return byStation;
}

// Takes the values by copy because it filters and sorts them. With 10 counted 3 times and 20 once,
// q = 0.9 gives rank 0.9 * 3 = 2.7, between rank 2 (10) and rank 3 (20), so 10 + 0.7 * 10 = 17.
double Quantile(std::vector<CountedValue> values, double q) {
  std::erase_if(values, [](const CountedValue& v) { return v.runs <= 0; });
  // Not a number stands for "no value", which Shown turns into "-"; it also keeps the code below
  // from a total of 0.
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end(),
            [](const CountedValue& a, const CountedValue& b) { return a.value < b.value; });
  std::int64_t total = 0;
  for (const CountedValue& v : values) total += v.runs;
  // The values at ranks `below` and `below + 1` (from 0) of the values in order, each repeated.
  const double rank = q * static_cast<double>(total - 1);
  const auto below = static_cast<std::int64_t>(std::floor(rank));
  // At q = 1 the rank is already the last one, total - 1, and there is no value above it.
  const std::int64_t above = std::min(below + 1, total - 1);
  // Finds a rank without repeating the values: an entry covers the ranks from the sum of the
  // counts before it up to `passed` - 1, hence the strict comparison.
  const auto at = [&](std::int64_t wanted) {
    std::int64_t passed = 0;
    for (const CountedValue& v : values) {
      passed += v.runs;
      if (wanted < passed) return v.value;
    }
    return values.back().value;
  };
  const double low = at(below);
  return low + (rank - static_cast<double>(below)) * (at(above) - low);
}

// Key and limits are overwritten by each row, so the last row decides them, even one whose value
// is left out; the rows must therefore come in order of their start. Without rows the key stays at
// its defaults and does not carry `ref`.
PointSeries SeriesOf(const PointRef& ref, const std::vector<store::PointValue>& values) {
  PointSeries s;
  for (const store::PointValue& value : values) {
    s.key = {ref.plan, ref.step, value.stepName, ref.point, value.quantity, value.frequencyHz};
    s.limits = {value.lower, value.upper};
    if (!std::isfinite(value.mean)) {
      ++s.notFinite;
      continue;
    }
    // The three lists grow together, so one index gives a value with its serial and start.
    s.values.push_back(value.mean);
    s.serials.push_back(value.serial);
    s.starts.push_back(value.startUtc);
  }
  return s;
}

store::MeasuredPoint MeasuredOf(const PointRef& ref) { return {ref.plan, ref.step, ref.point}; }

PointRef RefOf(const store::MeasuredPoint& point) {
  return {point.plan, point.stepIndex, point.pointIndex};
}

// Works out the moments and leaves Cpk, and the reasons for absent figures, to
// CapabilityOfMoments. The values 1, 2 and 3 give mean 2, squares 2 and s = sqrt(2 / 2) = 1.
Capability CapabilityOf(const std::vector<double>& values, const station::Limits& limits) {
  const std::size_t count = values.size();
  const double n = static_cast<double>(count);
  double mean = 0.0;
  for (double v : values) mean += v / n;
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // Equal values have no spread at all, whatever the rounding of their mean says.
  const bool equal =
      std::all_of(values.begin(), values.end(), [&](double v) { return v == values.front(); });
  // The test of `count` keeps n - 1 from being 0; the 0.0 is then only a filler, since s is not
  // read below two values.
  const double s = equal || count < 2 ? 0.0 : std::sqrt(squares / (n - 1.0));
  return CapabilityOfMoments(static_cast<std::int64_t>(count), mean, s, limits.lower,
                             limits.upper);
}

// The order of the baseline matters, because sigma comes from the steps between neighbours. For
// 10, 12, 11 the centre is 11, the ranges 2 and 1 average 1.5, sigma is 1.5 / 1.128 = 1.33 and the
// limits are about 7.01 and 14.99. Equal values give sigma 0 and both limits on the centre.
std::optional<ControlLimits> IndividualsLimits(const std::vector<double>& baseline) {
  if (baseline.size() < 2) return std::nullopt;
  double sum = 0.0;
  double ranges = 0.0;
  for (std::size_t i = 0; i < baseline.size(); ++i) {
    sum += baseline[i];
    if (i > 0) ranges += std::abs(baseline[i] - baseline[i - 1]);
  }
  const double centre = sum / static_cast<double>(baseline.size());
  const double sigma = ranges / static_cast<double>(baseline.size() - 1) / MovingRangeD2;
  return ControlLimits{centre, sigma, centre - ControlSigmas * sigma,
                       centre + ControlSigmas * sigma};
}

}  // namespace lineview
