#include <algorithm>

#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "lineview/SvgBars.h"
#include "lineview/SvgHistogram.h"
#include "station/PointText.h"

namespace lineview {

namespace {

// The longest Pareto drawn; the table below it lists them all.
constexpr std::size_t ParetoBars = 12;
constexpr double Median = 0.5;
constexpr double Ninetieth = 0.9;

std::optional<double> Share(std::int32_t part, std::int32_t whole) {
  if (whole == 0) return std::nullopt;
  return static_cast<double>(part) / whole;
}

std::string YieldTable(const std::vector<store::RunSummary>& runs) {
  std::string html =
      "<table id=\"yields\">\n<tr><th class=\"name\">day (UTC)</th><th class=\"name\">station"
      "</th><th>units</th><th>passed first</th><th>FPY</th><th>passed at last</th>"
      "<th>final yield</th></tr>\n";
  std::int32_t units = 0, first = 0, final = 0;
  for (const YieldRow& row : YieldsByDayAndStation(runs)) {
    html += "<tr><td class=\"name\">" + Text(row.day) + "</td><td class=\"name\">" +
            Text(row.station.empty() ? "-" : row.station) + "</td><td>" +
            std::to_string(row.units) + "</td><td>" + std::to_string(row.firstPass) +
            "</td><td class=\"fpy\">" + Percent(Share(row.firstPass, row.units)) + "</td><td>" +
            std::to_string(row.finalPass) + "</td><td>" +
            Percent(Share(row.finalPass, row.units)) + "</td></tr>\n";
    units += row.units;
    first += row.firstPass;
    final += row.finalPass;
  }
  html += "<tr><th class=\"name\">all</th><th></th><th>" + std::to_string(units) + "</th><th>" +
          std::to_string(first) + "</th><th id=\"fpy-all\">" + Percent(Share(first, units)) +
          "</th><th>" + std::to_string(final) + "</th><th>" + Percent(Share(final, units)) +
          "</th></tr>\n</table>\n";
  return html;
}

std::string Pareto(const std::vector<ParetoEntry>& entries, const PageLinks& links,
                   const std::string& id, const std::string& what) {
  if (entries.empty()) return "<p class=\"note\">No " + what + " failed.</p>\n";
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < entries.size() && i < ParetoBars; ++i)
    bars.push_back({entries[i].label, static_cast<double>(entries[i].failures),
                    entries[i].point ? links.Point(*entries[i].point) : std::string()});
  std::string html = BarsSvg(bars, "Failures of " + what + ", most first");
  html += "<table id=\"" + id + "\">\n<tr><th class=\"name\">" + what +
          "</th><th>failures</th></tr>\n";
  for (const ParetoEntry& entry : entries) {
    const std::string name =
        entry.point ? Link(links.Point(*entry.point), entry.label) : Text(entry.label);
    html += "<tr><td class=\"name\">" + name + "</td><td>" + std::to_string(entry.failures) +
            "</td></tr>\n";
  }
  return html + "</table>\n";
}

std::string Durations(const std::vector<store::RunSummary>& runs) {
  const auto byStation = DurationsByStation(runs);
  if (byStation.empty()) return "<p class=\"note\">No run has ended yet.</p>\n";
  std::vector<double> all;
  std::string table =
      "<table id=\"durations\">\n<tr><th class=\"name\">station</th><th>runs ended</th>"
      "<th>median (s)</th><th>90th percentile (s)</th><th>longest (s)</th></tr>\n";
  for (const auto& [station, seconds] : byStation) {
    table += "<tr><td class=\"name\">" + Text(station.empty() ? "-" : station) + "</td><td>" +
             std::to_string(seconds.size()) + "</td><td>" + Figure(Quantile(seconds, Median), 0) +
             "</td><td>" + Figure(Quantile(seconds, Ninetieth), 0) + "</td><td>" +
             Figure(*std::max_element(seconds.begin(), seconds.end()), 0) + "</td></tr>\n";
    all.insert(all.end(), seconds.begin(), seconds.end());
  }
  return HistogramSvg({all, std::nullopt, std::nullopt, "s", "Run durations"}) + table +
         "</table>\n";
}

std::string PointTable(const std::vector<store::PointRow>& points, const PageLinks& links) {
  std::string html =
      "<table id=\"points\">\n<tr><th class=\"name\">plan</th><th class=\"name\">point</th>"
      "<th>lower</th><th>upper</th><th>n</th><th>mean</th><th>s</th><th>Cpk</th>"
      "<th>beyond limits</th></tr>\n";
  for (const auto& [key, series] : SeriesOf(points)) {
    const Capability c = CapabilityOf(series.values, series.limits);
    const bool poor = c.beyondLimits && *c.beyondLimits > 0;
    html += std::string("<tr") + (poor ? " class=\"fail\"" : "") + "><td class=\"name\">" +
            Text(key.plan) + "</td><td class=\"name\">" +
            Link(links.Point(key), PointLabel(series)) + "</td><td>" +
            Figure(series.limits.lower) + "</td><td>" + Figure(series.limits.upper) +
            "</td><td>" + std::to_string(c.count) + "</td><td>" + Figure(c.mean) + "</td><td>" +
            Figure(c.standardDeviation, 3) + "</td><td class=\"cpk\">" + Figure(c.cpk) +
            "</td><td>" + Percent(c.beyondLimits) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

std::string OverviewPage(const std::vector<store::RunSummary>& runs,
                         const std::vector<store::PointRow>& points, const PageLinks& links) {
  std::string body = "<p class=\"note\">" + std::to_string(runs.size()) +
                     " runs. A unit is a serial under one plan; its first attempt gives its day "
                     "and station. An incomplete run does not pass.</p>\n";
  body += "<h2>Yields by day and station</h2>\n" + YieldTable(runs);
  body += "<h2>Failing steps</h2>\n" + Pareto(FailingSteps(points), links, "pareto-steps", "steps");
  body += "<h2>Failing points</h2>\n" +
          Pareto(FailingPoints(points), links, "pareto-points", "points");
  body += "<h2>Run durations</h2>\n" + Durations(runs);
  body += "<h2>Points</h2>\n" + PointTable(points, links);
  return PageDocument(links, "Line overview", body);
}

}  // namespace lineview
