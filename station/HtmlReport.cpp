/*
 * Builds the report page by appending to one string stream, section by section, in the order a
 * reader sees them. HtmlPage writes the head and the verdict, then passes the stream to helpers
 * for the failures, the identity and, step by step, an optional plot and a table. The helpers read
 * the run and append, so the order of the calls is the order of the page. The plan's name, the
 * serial, step names and identity values go through EscapeMarkup, since a stray < or & in them
 * would break the markup.
 */
#include "station/HtmlReport.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "analysis/Sweep.h"
#include "station/FailingPoints.h"
#include "station/IdentityLines.h"
#include "station/JsonFields.h"
#include "station/MarkupText.h"
#include "station/PointText.h"
#include "station/StepKinds.h"
#include "station/SweepPlot.h"

namespace station {

namespace {

constexpr double PointRadius = 4.0;

// The class names here are shared with the writers below; renaming one on one side only drops its
// styling without an error. The later rule for h1 and identity cells lifts the nowrap that the
// other table cells keep, so a long value there wraps while figures stay on one line.
constexpr const char* Style = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", sans-serif; margin: 24px; color: #111; }
h1 { font-size: 22px; margin: 0 0 8px 0; }
#verdict { font-size: 72px; font-weight: bold; margin: 8px 0 16px 0; }
.pass { color: #106010; }
.fail { color: #c00000; }
table { border-collapse: collapse; margin: 8px 0 24px 0; }
th, td { border: 1px solid #999; padding: 2px 8px; text-align: right; white-space: nowrap; }
th { background: #eee; }
td.name, th.name { text-align: left; }
h1, table.identity td { white-space: normal; overflow-wrap: anywhere; }
tr.fail td { background: #ffd6d6; color: #c00000; font-weight: bold; }
svg { display: block; background: #fff; border: 1px solid #999; }
svg .grid { stroke: #ddd; stroke-width: 1; }
svg .axis { stroke: #333; stroke-width: 1; }
svg .mask { fill: #d8f0d8; stroke: #208020; stroke-width: 1; }
svg .curve { fill: none; stroke: #1040c0; stroke-width: 2; }
svg .point.pass { fill: #1040c0; }
svg .point.fail { fill: #e00000; stroke: #600000; }
svg text { font-size: 11px; fill: #333; }
)";

// Goes through NumberText and not straight to the stream, which would round to six digits and
// follow the stream's locale; SVG coordinates need a decimal point.
std::string Number(double x) { return NumberText(x); }

// Right under the verdict: the failing points, worst first, and the steps a stopped run did not
// measure.
void WriteWhatFailed(std::ostream& html, const RunResult& run) {
  // The list points into `run`, which outlives it here. With no failing point the whole section is
  // left out, heading included.
  const std::vector<FailingPoint> failing = FailingPointsWorstFirst(run);
  if (!failing.empty()) {
    html << "<section id=\"failing\">\n<h2 class=\"fail\">Failing points, worst first</h2>\n"
         << "<table class=\"failing\">\n<tr><th class=\"name\">step</th>"
            "<th class=\"name\">quantity</th><th>Hz</th><th>value</th><th>lower</th>"
            "<th>upper</th><th>margin</th></tr>\n";
    for (const FailingPoint& f : failing) {
      const PointResult& point = *f.point;
      // The step's index and name are repeated in each row because sorting by margin mixes points
      // of different steps. The quotation marks are numeric character references written as
      // markup, so only the name between them is escaped.
      html << "<tr class=\"fail\"><td class=\"name\">" << f.step->index << " &#8220;"
           << EscapeMarkup(f.step->name) << "&#8221;</td><td class=\"name\">"
           << QuantityName(point.quantity) << " (" << EscapeMarkup(QuantityUnit(point.quantity))
           << ")</td><td>" << FigureText(point.frequencyHz) << "</td><td>"
           << FigureText(point.statistics.mean) << "</td><td>" << FigureText(point.limits.lower)
           << "</td><td>" << FigureText(point.limits.upper) << "</td><td>"
           << FigureText(point.margin) << "</td></tr>\n";
    }
    html << "</table>\n</section>\n";
  }
  // The last measured step is named as the one where the run ended, so a run that lists steps not
  // run must hold at least one measured step.
  if (!run.notRun.empty()) {
    html << "<section id=\"not-run\">\n<h2>Steps not run</h2>\n<p>--stop-on-fail ended the run "
            "at step "
         << run.steps.back().index << ".</p>\n<ul>\n";
    for (const StepNotRun& step : run.notRun)
      html << "<li>Step " << step.index << " &#8220;" << EscapeMarkup(step.name) << "&#8221; ("
           << StepKindName(step.kind) << ")</li>\n";
    html << "</ul>\n</section>\n";
  }
}

void WriteIdentity(std::ostream& html, const RunIdentity& id) {
  html << "<table class=\"identity\">\n";
  // Only the value is escaped. The headings come from IdentityLines, which builds them from fixed
  // words and a microphone number.
  const auto row = [&](const std::string& name, const std::string& value) {
    html << "<tr><th class=\"name\">" << name << "</th><td class=\"name\">" << EscapeMarkup(value)
         << "</td></tr>\n";
  };
  for (const IdentityLine& line : IdentityLines(id)) row(line.heading, line.shown);
  html << "</table>\n";
}

void WritePoints(std::ostream& html, const StepResult& step) {
  html << "<table class=\"points\">\n<tr><th class=\"name\">quantity</th><th>Hz</th>"
          "<th>value</th><th>lower</th><th>upper</th><th>margin</th><th>n</th><th>sd</th>"
          "<th>sd limit</th><th>verdict</th></tr>\n";
  for (const PointResult& point : step.points) {
    const char* verdict = VerdictText(point.verdict);
    // Whatever is not a Pass takes the fail class, so a verdict of another kind would show as red
    // and not pass unnoticed.
    html << "<tr class=\"" << (point.verdict == Verdict::Pass ? "pass" : "fail") << "\">"
         << "<td class=\"name\">" << QuantityName(point.quantity) << " ("
         << EscapeMarkup(QuantityUnit(point.quantity)) << ")</td><td>"
         << FigureText(point.frequencyHz) << "</td><td>" << FigureText(point.statistics.mean)
         << "</td><td>" << FigureText(point.limits.lower) << "</td><td>"
         << FigureText(point.limits.upper) << "</td><td>" << FigureText(point.margin) << "</td><td>"
         << point.statistics.count << "</td><td>" << FigureText(point.statistics.standardDeviation)
         << "</td><td>" << FigureText(point.standardDeviationLimit) << "</td><td>" << verdict
         << "</td></tr>\n";
  }
  html << "</table>\n";
}

// Joins places in the form that both polygon and polyline take for their points attribute: (10,
// 20) and (30.5, 40) become "10,20 30.5,40". No places give an empty string.
std::string Polyline(const std::vector<PlotPlace>& points) {
  std::string text;
  for (const auto& [x, y] : points) {
    if (!text.empty()) text += ' ';
    text += Number(x);
    text += ',';
    text += Number(y);
  }
  return text;
}

// SVG paints elements in document order, so the order of the writes is the stacking: grid, mask,
// curve, points and last the axes. Moving the mask later would hide the curve and points under its
// opaque fill. One frame and one axis serve every part, which keeps the points on the curve and
// both in line with the grid.
void WritePlot(std::ostream& html, const StepResult& step) {
  const PlotFrame frame;
  const LevelAxis axis = LevelAxisOf(step.points);
  html << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"sweep-plot\" width=\""
       << Number(frame.width) << "\" height=\"" << Number(frame.height) << "\" viewBox=\"0 0 "
       << Number(frame.width) << " " << Number(frame.height) << "\">\n";
  // The upper end is included, so the axis gets a line at its top when its range is a whole number
  // of grid steps.
  for (double level = axis.lowestDb; level <= axis.highestDb; level += LevelGridDb) {
    const double y = PlotY(frame, axis, level);
    // The label ends 6 units left of the plot area, and its baseline sits 4 units below the line,
    // which roughly centres the 11px digits on it.
    html << "<line class=\"grid\" x1=\"" << Number(frame.left) << "\" y1=\"" << Number(y)
         << "\" x2=\"" << Number(frame.right) << "\" y2=\"" << Number(y) << "\"/>"
         << "<text x=\"" << Number(frame.left - 6) << "\" y=\"" << Number(y + 4)
         << "\" text-anchor=\"end\">" << Number(level) << "</text>\n";
  }
  // Frequencies are placed by PlotX, the same mapping the measured points use, and not by their
  // position in the list.
  for (double f : AxisFrequencies) {
    const double x = PlotX(frame, f);
    html << "<line class=\"grid\" x1=\"" << Number(x) << "\" y1=\"" << Number(frame.top)
         << "\" x2=\"" << Number(x) << "\" y2=\"" << Number(frame.bottom) << "\"/>"
         << "<text x=\"" << Number(x) << "\" y=\"" << Number(frame.bottom + 16)
         << "\" text-anchor=\"middle\">" << Number(f) << "</text>\n";
  }
  html << "<text x=\"" << Number((frame.left + frame.right) / 2) << "\" y=\""
       << Number(frame.height - 6) << "\" text-anchor=\"middle\">Hz</text>"
       << "<text x=\"14\" y=\"" << Number(frame.top - 6) << "\">dB SPL</text>\n";
  const std::vector<PlotPlace> band = MaskBand(frame, axis, step.points);
  // Without a band there is no polygon at all, only the curve and its points.
  if (!band.empty()) html << "<polygon class=\"mask\" points=\"" << Polyline(band) << "\"/>\n";
  const std::vector<PlotPlace> curve = MeasuredCurve(frame, axis, step.points);
  html << "<polyline class=\"curve\" points=\"" << Polyline(curve) << "\"/>\n";
  for (const PointResult& p : step.points) {
    // A mean that is not finite has no place on the level axis, and its coordinate would make the
    // circle invalid. The point still has its row in the table that WritePoints writes.
    if (!std::isfinite(p.statistics.mean)) continue;
    // The class pair selects the fill in Style, and the title child is what a browser shows as a
    // tooltip over the circle.
    html << "<circle class=\"point " << (p.verdict == Verdict::Pass ? "pass" : "fail") << "\" cx=\""
         << Number(PlotX(frame, p.frequencyHz)) << "\" cy=\""
         << Number(PlotY(frame, axis, p.statistics.mean)) << "\" r=\"" << Number(PointRadius)
         << "\"><title>" << FigureText(p.frequencyHz) << " Hz: " << FigureText(p.statistics.mean)
         << " dB SPL " << VerdictText(p.verdict) << "</title></circle>\n";
  }
  html << "<line class=\"axis\" x1=\"" << Number(frame.left) << "\" y1=\"" << Number(frame.bottom)
       << "\" x2=\"" << Number(frame.right) << "\" y2=\"" << Number(frame.bottom) << "\"/>"
       << "<line class=\"axis\" x1=\"" << Number(frame.left) << "\" y1=\"" << Number(frame.top)
       << "\" x2=\"" << Number(frame.left) << "\" y2=\"" << Number(frame.bottom) << "\"/>\n"
       << "</svg>\n";
}

}  // namespace

std::string HtmlPage(const RunResult& run) {
  const RunIdentity& id = run.identity;
  // A run may end without a verdict. It then reads NO VERDICT and takes the fail class below, so
  // it is not mistaken for a pass.
  const char* verdict = run.verdict ? VerdictText(*run.verdict) : "NO VERDICT";
  const char* verdictClass = run.verdict && *run.verdict == Verdict::Pass ? "pass" : "fail";
  std::ostringstream html;
  // The character set is declared ahead of the title because names are written as they are, not as
  // ASCII references, and the title already holds some.
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>" << EscapeMarkup(id.serial) << " " << verdict << " - "
       << EscapeMarkup(id.planName) << "</title>\n<style>" << Style << "</style>\n</head>\n<body>\n"
       << "<h1>Production test &#8220;" << EscapeMarkup(id.planName) << "&#8221;, unit "
       << EscapeMarkup(id.serial) << "</h1>\n"
       << "<p id=\"verdict\" class=\"" << verdictClass << "\">" << verdict << "</p>\n";
  // Failures come before the identity and the steps, so a reader meets them directly under the
  // verdict.
  WriteWhatFailed(html, run);
  WriteIdentity(html, id);
  for (const StepResult& step : run.steps) {
    html << "<section class=\"step\" id=\"step-" << step.index << "\">\n<h2>Step " << step.index
         << " &#8220;" << EscapeMarkup(step.name) << "&#8221; (" << StepKindName(step.kind)
         << "): <span class=\"" << (step.verdict == Verdict::Pass ? "pass" : "fail") << "\">"
         << VerdictText(step.verdict) << "</span></h2>\n";
    // The kind of step decides whether there is a plot, not whether its points could be drawn; the
    // table follows in either case.
    if (ReportsOf(step.kind).levelPlot) WritePlot(html, step);
    WritePoints(html, step);
    html << "</section>\n";
  }
  html << "</body>\n</html>\n";
  return html.str();
}

}  // namespace station
