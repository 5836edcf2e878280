/*
 * Puts the line's statistics and run durations on one page: yields, failing steps, failing points,
 * durations and the points with limits. OverviewPage counts the runs and joins the sections, each
 * made by a helper that returns finished HTML. The statistics arrive computed and in their final
 * order, so the helpers only format them; the durations alone are grouped and reduced to quantiles
 * here. Links are asked of `links`, which lets the same page serve different targets.
 */
#include <algorithm>

#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "lineview/SvgBars.h"
#include "lineview/SvgHistogram.h"

namespace lineview {

namespace {

// The longest Pareto drawn; the table below it lists them all.
constexpr std::size_t ParetoBars = 12;
constexpr double Median = 0.5;
constexpr double Ninetieth = 0.9;

// An empty station or day in a yield row means the row covers every one, so it shows as "all" and
// not as a blank cell.
std::string OrAll(const std::string& text) { return text.empty() ? "all" : text; }

std::string YieldTable(const std::vector<YieldRow>& yields) {
  std::string html =
      "<table id=\"yields\">\n<tr><th class=\"name\">plan</th><th class=\"name\">station</th>"
      "<th class=\"name\">day (UTC)</th><th>units</th><th>runs</th><th>incomplete</th>"
      "<th>first pass</th><th>FPY</th><th>SPY</th><th>LPY</th></tr>\n";
  for (const YieldRow& row : yields) {
    // Only a plan's total row has neither station nor day; OverviewPage picks the rows it sums by
    // the same test.
    const bool total = row.station.empty() && row.day.empty();
    html += std::string(total ? "<tr class=\"total\">" : "<tr>") + "<td class=\"name\">" +
            Text(row.plan) + "</td><td class=\"name\">" + Text(OrAll(row.station)) +
            "</td><td class=\"name\">" + Text(OrAll(row.day)) + "</td><td>" +
            std::to_string(row.units) + "</td><td>" + std::to_string(row.runs) + "</td><td>" +
            std::to_string(row.incompleteRuns) + "</td><td>" + std::to_string(row.firstPassed) +
            "</td><td class=\"fpy\">" + Percent(row.firstPassYield) + "</td><td>" +
            Percent(row.secondPassYield) + "</td><td>" + Percent(row.lastPassYield) +
            "</td></tr>\n";
  }
  return html + "</table>\n";
}

// Draws a chart and a table from rows that must already be sorted by units failed, as the first
// ones become the bars: 15 rows give 12 bars and 15 table lines. `id` and `what` enter the HTML
// unescaped, so they must be plain words from the code.
std::string Pareto(const std::vector<ParetoRow>& rows, const PageLinks& links,
                   const std::string& id, const std::string& what) {
  if (rows.empty()) return "<p class=\"note\">No " + what + " failed.</p>\n";
  // A step has no page of its own, so its link is empty and the table shows its label as plain
  // text.
  const auto link = [&](const ParetoRow& row) {
    return row.key.pointIndex > 0 ? links.Point(RefOf(row.key)) : std::string();
  };
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < rows.size() && i < ParetoBars; ++i)
    bars.push_back({PointLabel(rows[i].key), static_cast<double>(rows[i].units), link(rows[i])});
  std::string html = BarsSvg(bars, "Units failed by " + what + ", most first");
  html += "<table id=\"" + id + "\">\n<tr><th class=\"name\">plan</th><th class=\"name\">" + what +
          "</th><th>units failed</th><th>runs failed</th></tr>\n";
  for (const ParetoRow& row : rows) {
    const std::string label = PointLabel(row.key);
    html += "<tr><td class=\"name\">" + Text(row.key.plan) + "</td><td class=\"name\">" +
            (link(row).empty() ? Text(label) : Link(link(row), label)) +
            "</td><td class=\"units\">" + std::to_string(row.units) + "</td><td>" +
            std::to_string(row.runs) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

// Draws one histogram over all stations, followed by a table with a line for each station.
std::string Durations(const std::vector<store::DurationCount>& durations) {
  const auto byStation = DurationsByStation(durations);
  if (byStation.empty()) return "<p class=\"note\">No run has ended yet.</p>\n";
  Histogram all{{}, std::nullopt, std::nullopt, "s", "Run durations"};
  std::string table =
      "<table id=\"durations\">\n<tr><th class=\"name\">station</th><th>runs ended</th>"
      "<th>median (s)</th><th>90th percentile (s)</th><th>longest (s)</th></tr>\n";
  for (const auto& [station, seconds] : byStation) {
    std::int64_t ended = 0;
    // Values and counts stay in step, one count for each value. A duration seen at two stations is
    // added twice, each time with that station's runs, so the histogram still counts every ended
    // run once.
    for (const CountedValue& value : seconds) {
      ended += value.runs;
      all.values.push_back(value.value);
      // DurationsByStation drops counts of 0 or less, so the cast to an unsigned type never meets
      // a negative number.
      all.counts.push_back(static_cast<std::size_t>(value.runs));
    }
    // The last value is the longest because each station's list is sorted ascending and never
    // empty. For 30 s twice and 40 s once the line shows 3 runs, median 30, 90th percentile 38 and
    // longest 40.
    table += "<tr><td class=\"name\">" + Text(station.empty() ? "-" : station) + "</td><td>" +
             std::to_string(ended) + "</td><td>" + Shown(Quantile(seconds, Median), 0) +
             "</td><td>" + Shown(Quantile(seconds, Ninetieth), 0) + "</td><td>" +
             Shown(seconds.back().value, 0) + "</td></tr>\n";
  }
  return HistogramSvg(all) + table + "</table>\n";
}

// The figures come from `all`, so the values of failed runs count in n, mean, s and Cpk.
std::string CapabilityTable(const std::vector<CapabilityRow>& rows, const PageLinks& links) {
  std::string html =
      "<table id=\"points\">\n<tr><th class=\"name\">plan</th><th class=\"name\">point</th>"
      "<th>lower</th><th>upper</th><th>n</th><th>mean</th><th>s</th><th>Cpk</th>"
      "<th>beyond limits</th></tr>\n";
  for (const CapabilityRow& row : rows) {
    // An absent share leaves the row unmarked. The test uses the unrounded share, so a share of
    // 0.0004 marks the row although its cell reads "0.0 %".
    const bool poor = row.beyondLimitsShare.value && *row.beyondLimitsShare.value > 0;
    html += std::string("<tr") + (poor ? " class=\"fail\"" : "") + "><td class=\"name\">" +
            Text(row.key.plan) + "</td><td class=\"name\">" +
            Link(links.Point(RefOf(row.key)), PointLabel(row.key)) + "</td><td>" +
            Shown(row.lower) + "</td><td>" + Shown(row.upper) + "</td><td>" +
            std::to_string(row.all.count) + "</td><td>" + Shown(row.all.mean) + "</td><td>" +
            Shown(row.all.standardDeviation, 3) + "</td><td class=\"cpk\">" + Shown(row.all.cpk) +
            "</td><td>" + Percent(row.beyondLimitsShare) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

std::string OverviewPage(const std::vector<store::DurationCount>& durations,
                         const LineStatistics& statistics, const PageLinks& links) {
  // Every run is an attempt of a unit of one plan: the plans' totals count each once.
  std::int64_t runs = 0;
  // The station and day rows repeat the runs of the plan's total row, so adding them too would
  // count runs more than once.
  for (const YieldRow& row : statistics.yields)
    if (row.station.empty() && row.day.empty()) runs += row.runs;
  std::string body = "<p class=\"note\">" + std::to_string(runs) +
                     " runs. A unit is a serial under one plan; its first attempt gives its "
                     "station and day. FPY: passed at the first attempt, SPY: by the second, "
                     "LPY: at the latest, of the attempts that reached a verdict.</p>\n";
  body += "<h2>Yields by plan, station and day</h2>\n" + YieldTable(statistics.yields);
  // Steps and points share one function, so each call passes an id of its own; an id may occur
  // only once in a document.
  body += "<h2>Failing steps</h2>\n" + Pareto(statistics.steps, links, "pareto-steps", "step");
  body += "<h2>Failing points</h2>\n" + Pareto(statistics.points, links, "pareto-points", "point");
  body += "<h2>Run durations</h2>\n" + Durations(durations);
  body += "<h2>Points with limits</h2>\n" + CapabilityTable(statistics.capability, links);
  return PageDocument(links, "Line overview", body);
}

}  // namespace lineview
