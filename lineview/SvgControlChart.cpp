/*
 * Draws a run-by-run chart as SVG text: the values joined by a line and marked with circles, over
 * optional limit, centre and control lines. One scale, made from the values and the lines that are
 * present, places everything vertically, while each value gets an equal slot across the frame. SVG
 * paints in document order, so the shaded baseline goes first and the circles come after the
 * lines.
 */
#include "lineview/SvgControlChart.h"

#include "station/MarkupText.h"

namespace lineview {

namespace {

constexpr double ValueRadius = 3.5;
constexpr int MostRunLabels = 8;
constexpr double RunLabelGap = 16.0;
constexpr double LabelGap = 4.0;
constexpr double LabelHalfHeight = 4.0;

// The label goes in unescaped, which lets callers pass a character reference for sigma; text from
// outside must be escaped first.
std::string HorizontalLine(const SvgFrame& frame, double y, const char* cssClass,
                           const std::string& label) {
  return "<line class=\"" + std::string(cssClass) + "\" x1=\"" + SvgNumber(frame.left) +
         "\" y1=\"" + SvgNumber(y) + "\" x2=\"" + SvgNumber(frame.right) + "\" y2=\"" +
         SvgNumber(y) + "\"/><text class=\"line-label\" x=\"" + SvgNumber(frame.right + LabelGap) +
         "\" y=\"" + SvgNumber(y + LabelHalfHeight) + "\">" + label + "</text>\n";
}

// A value exactly on a control limit is not beyond it, and an absent limit marks nothing.
bool Beyond(const ControlChart& chart, double v) {
  return (chart.lowerControl && v < *chart.lowerControl) ||
         (chart.upperControl && v > *chart.upperControl);
}

}  // namespace

SvgScale ControlChartScale(const SvgFrame& frame, const ControlChart& chart) {
  // The lines join the values so that a limit far from the data still falls inside the frame.
  std::vector<double> all = chart.values;
  for (const auto& line :
       {chart.centre, chart.lowerControl, chart.upperControl, chart.lowerLimit, chart.upperLimit})
    if (line) all.push_back(*line);
  const ValueRange range = PaddedRange(all);
  // Bottom comes before top because y grows downwards in SVG.
  return {range.low, range.high, frame.bottom, frame.top};
}

// n must not be zero. With a frame from 0 to 100 and n = 4, a slot is 25 wide and value 1 lies at
// 37.5.
double ControlChartX(const SvgFrame& frame, std::size_t i, std::size_t n) {
  const double slot = (frame.right - frame.left) / static_cast<double>(n);
  return frame.left + (static_cast<double>(i) + 0.5) * slot;
}

std::string ControlChartSvg(const ControlChart& chart, const SvgFrame& frame) {
  const SvgScale scale = ControlChartScale(frame, chart);
  const std::size_t n = chart.values.size();
  std::string svg = SvgOpening(frame, "control-chart", chart.title);
  // Shades whole slots, from the left edge of the first baseline value to the right edge of the
  // last; the check on n guards the division.
  if (chart.baselineEnd > chart.baselineFirst && n > 0) {
    const double slot = (frame.right - frame.left) / static_cast<double>(n);
    svg += "<rect class=\"baseline\" x=\"" +
           SvgNumber(frame.left + slot * static_cast<double>(chart.baselineFirst)) + "\" y=\"" +
           SvgNumber(frame.top) + "\" width=\"" +
           SvgNumber(slot * static_cast<double>(chart.baselineEnd - chart.baselineFirst)) +
           "\" height=\"" + SvgNumber(frame.bottom - frame.top) + "\"/>\n";
  }
  svg += ValueAxis(frame, scale, chart.unit);
  if (chart.lowerLimit) svg += HorizontalLine(frame, scale.At(*chart.lowerLimit), "limit", "LSL");
  if (chart.upperLimit) svg += HorizontalLine(frame, scale.At(*chart.upperLimit), "limit", "USL");
  if (chart.centre) svg += HorizontalLine(frame, scale.At(*chart.centre), "centre", "mean");
  if (chart.lowerControl)
    svg += HorizontalLine(frame, scale.At(*chart.lowerControl), "control", "-3&#963;");
  if (chart.upperControl)
    svg += HorizontalLine(frame, scale.At(*chart.upperControl), "control", "+3&#963;");
  if (n > 0) {
    std::string path;
    for (std::size_t i = 0; i < n; ++i)
      path += (i == 0 ? "" : " ") + SvgNumber(ControlChartX(frame, i, n)) + "," +
              SvgNumber(scale.At(chart.values[i]));
    svg += "<polyline class=\"series\" points=\"" + path + "\"/>\n";
  }
  // Keeps the run numbers to at most MostRunLabels: 100 values give a step of 13, so runs 1, 14
  // and so on up to 92 are numbered, eight in all.
  const std::size_t labelEvery = n / MostRunLabels + 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = ControlChartX(frame, i, n);
    // A value without a label is still drawn, with an empty name in its title.
    const std::string label = i < chart.labels.size() ? chart.labels[i] : std::string();
    svg += "<circle class=\"value" + std::string(Beyond(chart, chart.values[i]) ? " beyond" : "") +
           "\" cx=\"" + SvgNumber(x) + "\" cy=\"" + SvgNumber(scale.At(chart.values[i])) +
           "\" r=\"" + SvgNumber(ValueRadius) + "\"><title>" + station::EscapeMarkup(label) + ": " +
           SvgNumber(chart.values[i]) + "</title></circle>\n";
    if (i % labelEvery == 0)
      svg += "<text class=\"run-label\" x=\"" + SvgNumber(x) + "\" y=\"" +
             SvgNumber(frame.bottom + RunLabelGap) + "\" text-anchor=\"middle\">" +
             std::to_string(i + 1) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace lineview
