#include "lineview/PageFigures.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <set>
#include <tuple>

#include "station/PointText.h"
#include "station/ResultNames.h"

namespace lineview {

namespace {

// d2 of a moving range of two values: the mean range of two normal values in sigmas.
constexpr double MovingRangeD2 = 1.128;
constexpr double ControlSigmas = 3.0;
constexpr std::size_t DayLength = 10;  // YYYY-MM-DD

template <typename Key>
std::vector<ParetoEntry> Sorted(const std::map<Key, ParetoEntry>& entries) {
  std::vector<ParetoEntry> sorted;
  for (const auto& [key, entry] : entries) sorted.push_back(entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](const ParetoEntry& a, const ParetoEntry& b) {
    return a.failures != b.failures ? a.failures > b.failures : a.label < b.label;
  });
  return sorted;
}

bool ReadWhole(const std::string& text, std::size_t at, std::size_t length, int& value) {
  const char* first = text.data() + at;
  const auto result = std::from_chars(first, first + length, value);
  return result.ec == std::errc() && result.ptr == first + length;
}

}  // namespace

std::vector<YieldRow> YieldsByDayAndStation(const std::vector<store::RunSummary>& runs) {
  // Each unit's attempts, by start.
  std::map<std::pair<std::string, std::string>, std::vector<const store::RunSummary*>> units;
  for (const store::RunSummary& run : runs)
    units[{run.identity.planName, run.identity.serial}].push_back(&run);
  std::map<std::pair<std::string, std::string>, YieldRow> rows;
  for (auto& [unit, attempts] : units) {
    std::stable_sort(attempts.begin(), attempts.end(), [](const auto* a, const auto* b) {
      return a->identity.startUtc < b->identity.startUtc;
    });
    const store::RunSummary& first = *attempts.front();
    const std::string day = first.identity.startUtc.substr(0, DayLength);
    YieldRow& row = rows[{day, first.identity.station}];
    row.day = day;
    row.station = first.identity.station;
    ++row.units;
    row.firstPass += first.outcome == store::RunOutcome::Pass;
    row.finalPass += attempts.back()->outcome == store::RunOutcome::Pass;
  }
  std::vector<YieldRow> sorted;
  for (const auto& [key, row] : rows) sorted.push_back(row);
  return sorted;
}

std::vector<ParetoEntry> FailingSteps(const std::vector<store::PointRow>& points) {
  std::set<std::pair<store::RunId, std::int32_t>> counted;
  std::map<std::tuple<std::string, std::int32_t>, ParetoEntry> entries;
  for (const store::PointRow& row : points) {
    if (row.stepVerdict != station::Verdict::Fail) continue;
    if (!counted.insert({row.run.id, row.stepIndex}).second) continue;
    ParetoEntry& entry = entries[{row.run.identity.planName, row.stepIndex}];
    entry.label = row.run.identity.planName + ": step " + std::to_string(row.stepIndex) + " " +
                  row.stepName;
    ++entry.failures;
  }
  return Sorted(entries);
}

std::vector<ParetoEntry> FailingPoints(const std::vector<store::PointRow>& points) {
  std::map<PointKey, ParetoEntry> entries;
  for (const store::PointRow& row : points) {
    if (row.point.verdict != station::Verdict::Fail) continue;
    const PointKey key{row.run.identity.planName, row.stepIndex, row.pointIndex};
    ParetoEntry& entry = entries[key];
    PointSeries named;
    named.key = key;
    named.stepName = row.stepName;
    named.quantity = row.point.quantity;
    named.frequencyHz = row.point.frequencyHz;
    entry.label = key.plan + ": " + PointLabel(named);
    entry.point = key;
    ++entry.failures;
  }
  return Sorted(entries);
}

std::optional<std::int64_t> UtcSeconds(const std::string& text) {
  // YYYY-MM-DDTHH:MM:SSZ
  constexpr std::size_t Length = 20;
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
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  const auto days = std::chrono::sys_days(date).time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(days).count() + hour * 3600 +
         minute * 60 + second;
}

std::map<std::string, std::vector<double>> DurationsByStation(
    const std::vector<store::RunSummary>& runs) {
  std::map<std::string, std::vector<double>> durations;
  for (const store::RunSummary& run : runs) {
    const auto start = UtcSeconds(run.identity.startUtc);
    const auto end = UtcSeconds(run.identity.endUtc);
    if (start && end && *end >= *start)
      durations[run.identity.station].push_back(static_cast<double>(*end - *start));
  }
  return durations;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const double rank = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (rank - static_cast<double>(below)) * (values[above] - values[below]);
}

std::map<PointKey, PointSeries> SeriesOf(const std::vector<store::PointRow>& points) {
  std::vector<const store::PointRow*> byStart;
  for (const store::PointRow& row : points) byStart.push_back(&row);
  std::stable_sort(byStart.begin(), byStart.end(), [](const auto* a, const auto* b) {
    return a->run.identity.startUtc < b->run.identity.startUtc;
  });
  std::map<PointKey, PointSeries> series;
  for (const store::PointRow* row : byStart) {
    const PointKey key{row->run.identity.planName, row->stepIndex, row->pointIndex};
    PointSeries& s = series[key];
    s.key = key;
    s.stepName = row->stepName;
    s.quantity = row->point.quantity;
    s.frequencyHz = row->point.frequencyHz;
    s.limits = row->point.limits;
    const double value = row->point.statistics.mean;
    if (!std::isfinite(value)) {
      ++s.notFinite;
      continue;
    }
    s.values.push_back(value);
    s.serials.push_back(row->run.identity.serial);
    s.starts.push_back(row->run.identity.startUtc);
  }
  return series;
}

std::string PointLabel(const PointSeries& series) {
  return series.stepName + " #" + std::to_string(series.key.point) + " " +
         station::QuantityName(series.quantity) + " at " + station::FigureText(series.frequencyHz) +
         " Hz";
}

Capability CapabilityOf(const std::vector<double>& values, const station::Limits& limits) {
  Capability c;
  c.count = values.size();
  if (values.empty()) return c;
  double sum = 0.0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  c.mean = mean;
  if (limits.lower || limits.upper) {
    const auto beyond = std::count_if(values.begin(), values.end(), [&](double v) {
      return (limits.lower && v < *limits.lower) || (limits.upper && v > *limits.upper);
    });
    c.beyondLimits = static_cast<double>(beyond) / static_cast<double>(values.size());
  }
  if (values.size() < 2) return c;
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  const double s = std::sqrt(squares / static_cast<double>(values.size() - 1));
  c.standardDeviation = s;
  if (s > 0.0 && (limits.lower || limits.upper)) {
    double cpk = INFINITY;
    if (limits.upper) cpk = std::min(cpk, (*limits.upper - mean) / (ControlSigmas * s));
    if (limits.lower) cpk = std::min(cpk, (mean - *limits.lower) / (ControlSigmas * s));
    c.cpk = cpk;
  }
  return c;
}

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
