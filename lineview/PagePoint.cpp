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

std::string BaselineForm(const PageLinks& links, const PointSeries& series,
                         const Baseline& baseline) {
  if (!links.TakesQueries()) return {};
  const auto hidden = [](const char* name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + Text(value) +
           "\">";
  };
  // No action: the form asks this page again, with the baseline in its query.
  return "<form method=\"get\">" +
         hidden("plan", series.key.plan) + hidden("step", std::to_string(series.key.step)) +
         hidden("point", std::to_string(series.key.point)) +
         "<label>first runs <input type=\"number\" name=\"baseline\" min=\"2\" value=\"" +
         (baseline.firstRuns > 0 ? std::to_string(baseline.firstRuns) : std::string()) +
         "\"></label><label>or from <input type=\"date\" name=\"from\"></label><label>to "
         "<input type=\"date\" name=\"to\"></label><button type=\"submit\">Baseline</button>"
         "</form>\n";
}

}  // namespace

std::string PointPage(const PointSeries& series, const Baseline& baseline,
                      const PageLinks& links) {
  const char* unit = station::QuantityUnit(series.quantity);
  const Capability c = CapabilityOf(series.values, series.limits);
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
  chart.unit = unit;
  chart.title = "Individuals chart of " + PointLabel(series);
  std::size_t beyond = 0;
  std::string beyondRows;
  for (std::size_t i = 0; control && i < series.values.size(); ++i) {
    const double v = series.values[i];
    if (v >= control->lower && v <= control->upper) continue;
    ++beyond;
    beyondRows += "<tr><td>" + std::to_string(i + 1) + "</td><td class=\"name\">" +
                  Text(series.serials[i]) + "</td><td class=\"name\">" + Text(series.starts[i]) +
                  "</td><td>" + Figure(v, 3) + "</td></tr>\n";
  }

  std::string body = "<p class=\"note\">Plan " + Text(series.key.plan) + ", step " +
                     std::to_string(series.key.step) + " " + Text(series.stepName) +
                     ". Limits and unit as its latest run has them.</p>\n";
  body += "<dl class=\"figures\"><dt>runs</dt><dd id=\"count\">" + std::to_string(c.count) +
          "</dd><dt>mean</dt><dd id=\"mean\">" + Figure(c.mean, 3) + " " + Text(unit) +
          "</dd><dt>s</dt><dd id=\"sd\">" + Figure(c.standardDeviation, 3) + "</dd>" +
          "<dt>limits</dt><dd>" + Figure(series.limits.lower) + " to " +
          Figure(series.limits.upper) + "</dd><dt>Cpk</dt><dd id=\"cpk\">" + Figure(c.cpk) +
          "</dd><dt>beyond limits</dt><dd id=\"beyond-limits\">" + Percent(c.beyondLimits) +
          "</dd>";
  if (series.notFinite > 0)
    body += "<dt>not finite</dt><dd>" + std::to_string(series.notFinite) + " runs, left out</dd>";
  body += "</dl>\n<h2>Histogram against the limits</h2>\n" +
          HistogramSvg({series.values, series.limits.lower, series.limits.upper, unit,
                        "Histogram of " + PointLabel(series)});
  body += "<h2>Individuals control chart</h2>\n";
  if (control) {
    body += "<p class=\"note\" id=\"baseline\">Centre " + Figure(control->centre, 3) +
            ", &#177;3 sigma " + Figure(control->lower, 3) + " to " + Figure(control->upper, 3) +
            " (sigma from the mean moving range) of " + Text(range.said) + ", shaded; " +
            std::to_string(beyond) + " runs beyond, in red.</p>\n";
  } else {
    body += "<p class=\"note\" id=\"baseline\">No control limits: " + Text(range.said) +
            " hold fewer than two values.</p>\n";
  }
  body += BaselineForm(links, series, baseline) + ControlChartSvg(chart);
  if (!beyondRows.empty())
    body += "<table id=\"beyond\">\n<tr><th>run</th><th class=\"name\">serial</th>"
            "<th class=\"name\">start (UTC)</th><th>value</th></tr>\n" + beyondRows + "</table>\n";
  return PageDocument(links, series.key.plan + ": " + PointLabel(series), body);
}

}  // namespace lineview
