/*
 * Builds the HTML page of one measured point from rows and statistics that were read beforehand.
 * PointPage chooses the baseline runs with RangeOf, takes control limits from their values, and
 * uses those limits for the chart, for the note above it and for the table of runs beyond them.
 * Positions index series.values, series.serials and series.starts alike, so the three must have
 * the same length. WindowForm and StationTable return an empty string when they have nothing to
 * show, which lets PointPage append their results without a check.
 */
#include <algorithm>

#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "lineview/SvgControlChart.h"
#include "lineview/SvgHistogram.h"
#include "station/PointText.h"

namespace lineview {

namespace {

// Half-open positions [first, end) into the series' values; first equal to end means no runs.
struct BaselineRange {
  std::size_t first = 0;
  std::size_t end = 0;
  std::string said;  // what the page says it is
};

// A time range wins over firstRuns: the count is looked at only when neither bound is set. The
// text in said is plain, so whoever puts it into HTML must escape it.
BaselineRange RangeOf(const PointSeries& series, const Baseline& baseline) {
  const std::size_t n = series.values.size();
  if (baseline.from || baseline.to) {
    // A first of n stands for "none found yet", since no run has that position.
    BaselineRange range{n, n, "the window's runs that started"};
    for (std::size_t i = 0; i < n; ++i) {
      // Both bounds are inclusive and compared as text. That gives time order only while the
      // bounds and the starts share one fixed-width format.
      const bool within = (!baseline.from || series.starts[i] >= *baseline.from) &&
                          (!baseline.to || series.starts[i] <= *baseline.to);
      if (within && range.first == n) range.first = i;
      // The range reaches from the first match to the last, so a run between them counts even if
      // its own start lies outside; it is exact when the series is ordered by start. With four
      // runs of which the second and third match, first is 1 and end is 3.
      if (within) range.end = i + 1;
    }
    if (baseline.from) range.said += " from " + *baseline.from;
    if (baseline.to) range.said += " up to " + *baseline.to;
    // No run matched: the range becomes 0 to 0, from which PointPage copies no values.
    if (range.first == n) range.first = range.end = 0;
    return range;
  }
  // The count is cut to the runs there are. With firstRuns 0 and 12 runs in the window, the
  // default of 20 becomes 12: positions 0 to 12, "the window's first 12 runs".
  const std::size_t runs = baseline.firstRuns > 0 ? baseline.firstRuns : DefaultBaselineRuns;
  return {0, std::min(runs, n),
          "the window's first " + std::to_string(std::min(runs, n)) + " runs"};
}

// The unit of a quantity by its stored name.
const char* UnitOf(const std::string& quantity) {
  // A name that is not known gives an empty unit, not an error, so the page is still built.
  const auto known = station::QuantityFromName(quantity);
  return known ? station::QuantityUnit(*known) : "";
}

// What the page says of the runs it shows.
std::string WindowSaid(const PointSeries& series, const ShownWindow& window) {
  // Runs whose value is not finite are missing from series.values but belong to the window, so
  // they are added back: 997 values and 3 not finite are 1000 runs.
  const std::size_t shown = series.values.size() + static_cast<std::size_t>(series.notFinite);
  std::string said = "The latest " + std::to_string(window.asked.runs) + " runs";
  if (window.asked.from) said += " that started from " + *window.asked.from;
  // The words "that started" must appear once: the lower bound brings them if it is set, otherwise
  // they are added here.
  if (window.asked.to)
    said += std::string(window.asked.from ? "" : " that started") + " up to " + *window.asked.to;
  said += ": " + std::to_string(shown) + " runs";
  // front() and back() need at least one element. They name the earliest and the latest start only
  // if the series is ordered by start.
  if (!series.starts.empty())
    said += ", started from " + series.starts.front() + " to " + series.starts.back();
  said += window.earlierLeftOut ? "; earlier runs are left out." : ", every run asked for.";
  return said;
}

// The field names must be ones PointReply takes, because its Query refuses others. Submitting a
// GET form replaces the address's query, so plan, step and point travel as hidden fields. Fields
// left blank are sent as empty values, which PointReply reads as not given; a firstRuns of 0 is
// therefore shown as a blank field.
std::string WindowForm(const PageLinks& links, const PointSeries& series, const ShownWindow& window,
                       const Baseline& baseline) {
  if (!links.TakesQueries()) return {};
  // Only the value is escaped; names, labels and types are literals from this function.
  const auto hidden = [](const char* name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + Text(value) +
           "\">";
  };
  const auto input = [](const char* label, const char* type, const char* name,
                        const std::string& value) {
    return std::string("<label>") + label + " <input type=\"" + type + "\" name=\"" + name +
           "\" value=\"" + Text(value) + "\"></label>";
  };
  // No action: the form asks this page again, with the window and baseline in its query.
  return "<form method=\"get\">" + hidden("plan", series.key.plan) +
         hidden("step", std::to_string(series.key.stepIndex)) +
         hidden("point", std::to_string(series.key.pointIndex)) +
         input("latest runs", "number", "runs", std::to_string(window.asked.runs)) +
         input("started from", "text", "from", window.asked.from.value_or("")) +
         input("to", "text", "to", window.asked.to.value_or("")) +
         input("baseline: its first runs", "number", "baseline",
               baseline.firstRuns > 0 ? std::to_string(baseline.firstRuns) : std::string()) +
         input("or from", "text", "baseline-from", baseline.from.value_or("")) +
         input("to", "text", "baseline-to", baseline.to.value_or("")) +
         "<button type=\"submit\">Show</button></form>\n";
}

// One table row for each station that measured this point under exactly these limits. Rows of the
// same point under other limits are skipped, as their figures would not be comparable with the
// page's.
std::string StationTable(const LineStatistics& statistics, const PointRef& ref,
                         const station::Limits& limits) {
  std::string rows;
  for (const StationRow& row : statistics.stations) {
    if (RefOf(row.key) != ref || row.lower != limits.lower || row.upper != limits.upper) continue;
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

// The series may be empty: the baseline is then empty too, the loops over runs do nothing, and the
// page still shows its name, limits and form.
std::string PointPage(const PointSeries& series, const ShownWindow& window,
                      const LineStatistics& statistics, const Baseline& baseline,
                      const PageLinks& links) {
  const PointRef ref = RefOf(series.key);
  const std::string label = PointLabel(series.key);
  // The figures of all runs judged against the limits the page shows: a point whose limits
  // changed has a row of figures for each.
  const auto sameLimits = [&](const auto& row) {
    return RefOf(row.key) == ref && row.lower == series.limits.lower &&
           row.upper == series.limits.upper;
  };
  // The iterator may be dereferenced only when limited is true, that is, when a row with these
  // limits was found.
  const auto capability =
      std::find_if(statistics.capability.begin(), statistics.capability.end(), sameLimits);
  const bool limited = capability != statistics.capability.end();
  const BaselineRange range = RangeOf(series, baseline);
  // RangeOf keeps first <= end <= the number of values, which makes both iterators valid.
  const std::vector<double> base(series.values.begin() + static_cast<std::ptrdiff_t>(range.first),
                                 series.values.begin() + static_cast<std::ptrdiff_t>(range.end));
  const std::optional<ControlLimits> control = IndividualsLimits(base);

  ControlChart chart;
  chart.values = series.values;
  for (std::size_t i = 0; i < series.values.size(); ++i)
    chart.labels.push_back(series.serials[i] + " " + series.starts[i]);
  chart.lowerLimit = series.limits.lower;
  chart.upperLimit = series.limits.upper;
  // Without control limits these chart fields keep their defaults, the baseline positions
  // included.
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
  // Testing control in the loop's condition means that without limits no run is judged: beyond
  // stays 0 and the table of such runs is left out. The baseline's own runs are judged as well.
  for (std::size_t i = 0; control && i < series.values.size(); ++i) {
    const double v = series.values[i];
    // A value exactly on a control line is within. With lines at 9 and 11, 11 is passed over and
    // 11.2 is counted.
    if (v >= control->lower && v <= control->upper) continue;
    ++beyond;
    beyondRows += "<tr><td>" + std::to_string(i + 1) + "</td><td class=\"name\">" +
                  Text(series.serials[i]) + "</td><td class=\"name\">" + Text(series.starts[i]) +
                  "</td><td>" + Shown(v, 3) + "</td></tr>\n";
  }

  const Capability windowed = CapabilityOf(series.values, series.limits);
  std::string body =
      "<p class=\"note\">Plan " + Text(series.key.plan) + ", step " +
      std::to_string(series.key.stepIndex) + " " + Text(series.key.stepName) +
      ". Limits and name as the window's latest run has them (the point's latest run, when the "
      "window holds none).</p>\n";
  body += "<p class=\"note\" id=\"window\">" + Text(WindowSaid(series, window)) +
          " The histogram, the chart and the window's figures are of these runs; those of all "
          "runs are the line's statistics.</p>\n";
  // This count is of the finite values alone, so it can be smaller than the number WindowSaid
  // gives; the entry for values that are not finite accounts for the difference.
  body += "<dl class=\"figures\"><dt>runs in the window</dt><dd id=\"count\">" +
          std::to_string(series.values.size()) + "</dd><dt>limits</dt><dd>" +
          Shown(series.limits.lower) + " to " + Shown(series.limits.upper) + " " + Text(unit) +
          "</dd><dt>the window's mean</dt><dd id=\"window-mean\">" + Shown(windowed.mean, 3) +
          "</dd><dt>the window's s</dt><dd id=\"window-sd\">" +
          Shown(windowed.standardDeviation, 3) +
          "</dd><dt>the window's Cpk</dt><dd id=\"window-cpk\">" + Shown(windowed.cpk) + "</dd>";
  // These figures cover all runs with the shown limits, not just the window's, and are left out
  // when the statistics have no row for them.
  if (limited) {
    const Capability& all = capability->all;
    body += "<dt>all runs with these limits</dt><dd id=\"all-count\">" + std::to_string(all.count) +
            "</dd><dt>mean</dt><dd id=\"mean\">" + Shown(all.mean, 3) +
            "</dd><dt>s</dt><dd id=\"sd\">" + Shown(all.standardDeviation, 3) +
            "</dd><dt>Cpk</dt><dd id=\"cpk\">" + Shown(all.cpk) +
            "</dd><dt>Cpk of the passing runs</dt><dd id=\"cpk-passing\">" +
            Shown(capability->passingRuns.cpk) +
            "</dd><dt>beyond limits</dt>"
            "<dd id=\"beyond-limits\">" +
            Percent(capability->beyondLimitsShare) + "</dd>";
  }
  if (series.notFinite > 0)
    body += "<dt>not finite in the window</dt><dd>" + std::to_string(series.notFinite) +
            " runs, left out</dd>";
  body += "</dl>\n<h2>Histogram against the limits</h2>\n" +
          HistogramSvg({series.values, series.limits.lower, series.limits.upper, unit,
                        "Histogram of " + label});
  body += "<h2>Individuals control chart</h2>\n";
  // The plus-minus entity is markup and must stay outside Text, while range.said is plain text and
  // has to go through it.
  if (control) {
    body += "<p class=\"note\" id=\"baseline\">Centre " + Shown(control->centre, 3) +
            ", &#177;3 sigma " + Shown(control->lower, 3) + " to " + Shown(control->upper, 3) +
            " (sigma from the mean moving range) of " + Text(range.said) + ", shaded; " +
            "runs beyond them, in red: " + std::to_string(beyond) + ".</p>\n";
  } else {
    body += "<p class=\"note\" id=\"baseline\">No control limits: " + Text(range.said) +
            " hold fewer than two values.</p>\n";
  }
  body += WindowForm(links, series, window, baseline) + ControlChartSvg(chart);
  if (!beyondRows.empty())
    body +=
        "<table id=\"beyond\">\n<tr><th>run</th><th class=\"name\">serial</th>"
        "<th class=\"name\">start (UTC)</th><th>value</th></tr>\n" +
        beyondRows + "</table>\n";
  body += StationTable(statistics, ref, series.limits);
  return PageDocument(links, series.key.plan + ": " + label, body);
}

}  // namespace lineview
