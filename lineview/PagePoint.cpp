#include <algorithm>

#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "lineview/SvgControlChart.h"
#include "lineview/SvgHistogram.h"
#include "station/PointText.h"

namespace lineview {

namespace {

struct BaselineRange {
  std::size_t first = 0;
  std::size_t end = 0;
  std::string said;  // what the page says it is
};

BaselineRange RangeOf(const PointSeries& series, const Baseline& baseline) {
  const std::size_t n = series.values.size();
  if (baseline.from || baseline.to) {
    BaselineRange range{n, n, "the runs that started"};
    for (std::size_t i = 0; i < n; ++i) {
      const bool within = (!baseline.from || series.starts[i] >= *baseline.from) &&
                          (!baseline.to || series.starts[i] <= *baseline.to);
      if (within && range.first == n) range.first = i;
      if (within) range.end = i + 1;
    }
    if (baseline.from) range.said += " from " + *baseline.from;
    if (baseline.to) range.said += " up to " + *baseline.to;
    if (range.first == n) range.first = range.end = 0;
    return range;
  }
  const std::size_t runs = baseline.firstRuns > 0 ? baseline.firstRuns : DefaultBaselineRuns;
  return {0, std::min(runs, n), "the first " + std::to_string(std::min(runs, n)) + " runs"};
}

// The unit of a quantity by its stored name.
const char* UnitOf(const std::string& quantity) {
  const auto known = station::QuantityFromName(quantity);
  return known ? station::QuantityUnit(*known) : "";
}

std::string BaselineForm(const PageLinks& links, const PointSeries& series,
                         const Baseline& baseline) {
  if (!links.TakesQueries()) return {};
  const auto hidden = [](const char* name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + Text(value) +
           "\">";
  };
  // No action: the form asks this page again, with the baseline in its query.
  return "<form method=\"get\">" + hidden("plan", series.key.plan) +
         hidden("step", std::to_string(series.key.stepIndex)) +
         hidden("point", std::to_string(series.key.pointIndex)) +
         "<label>first runs <input type=\"number\" name=\"baseline\" min=\"2\" value=\"" +
         (baseline.firstRuns > 0 ? std::to_string(baseline.firstRuns) : std::string()) +
         "\"></label><label>or from <input type=\"date\" name=\"from\"></label><label>to "
         "<input type=\"date\" name=\"to\"></label><button type=\"submit\">Baseline</button>"
         "</form>\n";
}

std::string StationTable(const LineStatistics& statistics, const PointRef& ref) {
  std::string rows;
  for (const StationRow& row : statistics.stations) {
    if (RefOf(row.key) != ref) continue;
    rows += "<tr><td class=\"name\">" + Text(row.station.empty() ? "-" : row.station) +
            "</td><td>" + std::to_string(row.atStation.count) + "</td><td>" +
            Shown(row.atStation.mean, 3) + "</td><td>" + Shown(row.atStation.standardDeviation, 3) +
            "</td><td>" + Shown(row.atStation.cpk) + "</td><td>" + Shown(row.others.mean, 3) +
            "</td><td>" + Shown(row.difference, 3) + "</td><td>" + Percent(row.toleranceShare) +
            "</td><td>" + Shown(row.welchT) + "</td></tr>\n";
  }
  if (rows.empty()) return {};
  return "<h2>Stations</h2>\n<table id=\"stations\">\n<tr><th class=\"name\">station</th>"
         "<th>n</th><th>mean</th><th>s</th><th>Cpk</th><th>others' mean</th><th>difference</th>"
         "<th>of the tolerance</th><th>Welch t</th></tr>\n" +
         rows + "</table>\n";
}

}  // namespace

std::string PointPage(const PointSeries& series, const LineStatistics& statistics,
                      const Baseline& baseline, const PageLinks& links) {
  const PointRef ref = RefOf(series.key);
  const std::string label = PointLabel(series.key);
  const auto capability =
      std::find_if(statistics.capability.begin(), statistics.capability.end(),
                   [&](const CapabilityRow& row) { return RefOf(row.key) == ref; });
  const bool limited = capability != statistics.capability.end();
  const BaselineRange range = RangeOf(series, baseline);
  const std::vector<double> base(series.values.begin() + static_cast<std::ptrdiff_t>(range.first),
                                 series.values.begin() + static_cast<std::ptrdiff_t>(range.end));
  const std::optional<ControlLimits> control = IndividualsLimits(base);

  ControlChart chart;
  chart.values = series.values;
  for (std::size_t i = 0; i < series.values.size(); ++i)
    chart.labels.push_back(series.serials[i] + " " + series.starts[i]);
  chart.lowerLimit = series.limits.lower;
  chart.upperLimit = series.limits.upper;
  if (control) {
    chart.centre = control->centre;
    chart.lowerControl = control->lower;
    chart.upperControl = control->upper;
    chart.baselineFirst = range.first;
    chart.baselineEnd = range.end;
  }
  const char* unit = UnitOf(series.key.quantity);
  chart.unit = unit;
  chart.title = "Individuals chart of " + label;
  std::size_t beyond = 0;
  std::string beyondRows;
  for (std::size_t i = 0; control && i < series.values.size(); ++i) {
    const double v = series.values[i];
    if (v >= control->lower && v <= control->upper) continue;
    ++beyond;
    beyondRows += "<tr><td>" + std::to_string(i + 1) + "</td><td class=\"name\">" +
                  Text(series.serials[i]) + "</td><td class=\"name\">" + Text(series.starts[i]) +
                  "</td><td>" + Shown(v, 3) + "</td></tr>\n";
  }

  std::string body = "<p class=\"note\">Plan " + Text(series.key.plan) + ", step " +
                     std::to_string(series.key.stepIndex) + " " + Text(series.key.stepName) +
                     ". Limits and name as its latest run has them.</p>\n";
  body += "<dl class=\"figures\"><dt>runs</dt><dd id=\"count\">" +
          std::to_string(series.values.size()) + "</dd><dt>limits</dt><dd>" +
          Shown(series.limits.lower) + " to " + Shown(series.limits.upper) + " " + Text(unit) +
          "</dd>";
  if (limited) {
    const Capability& all = capability->all;
    body += "<dt>mean</dt><dd id=\"mean\">" + Shown(all.mean, 3) + "</dd><dt>s</dt><dd id=\"sd\">" +
            Shown(all.standardDeviation, 3) + "</dd><dt>Cpk</dt><dd id=\"cpk\">" + Shown(all.cpk) +
            "</dd><dt>Cpk of the passing runs</dt><dd id=\"cpk-passing\">" +
            Shown(capability->passingRuns.cpk) +
            "</dd><dt>beyond limits</dt>"
            "<dd id=\"beyond-limits\">" +
            Percent(capability->beyondLimitsShare) + "</dd>";
  }
  if (series.notFinite > 0)
    body += "<dt>not finite</dt><dd>" + std::to_string(series.notFinite) + " runs, left out</dd>";
  body += "</dl>\n<h2>Histogram against the limits</h2>\n" +
          HistogramSvg({series.values, series.limits.lower, series.limits.upper, unit,
                        "Histogram of " + label});
  body += "<h2>Individuals control chart</h2>\n";
  if (control) {
    body += "<p class=\"note\" id=\"baseline\">Centre " + Shown(control->centre, 3) +
            ", &#177;3 sigma " + Shown(control->lower, 3) + " to " + Shown(control->upper, 3) +
            " (sigma from the mean moving range) of " + Text(range.said) + ", shaded; " +
            "runs beyond them, in red: " + std::to_string(beyond) + ".</p>\n";
  } else {
    body += "<p class=\"note\" id=\"baseline\">No control limits: " + Text(range.said) +
            " hold fewer than two values.</p>\n";
  }
  body += BaselineForm(links, series, baseline) + ControlChartSvg(chart);
  if (!beyondRows.empty())
    body +=
        "<table id=\"beyond\">\n<tr><th>run</th><th class=\"name\">serial</th>"
        "<th class=\"name\">start (UTC)</th><th>value</th></tr>\n" +
        beyondRows + "</table>\n";
  body += StationTable(statistics, ref);
  return PageDocument(links, series.key.plan + ": " + label, body);
}

}  // namespace lineview
