/*
 * Turns plain numbers into the pieces of SVG text that the plots share. PaddedRange widens the
 * values into a range that can serve as an SvgScale's low and high. ValueAxis asks AxisTicks for
 * round values inside the scale, places each through SvgScale::At and writes its label with
 * TickLabel. Nothing is kept between calls. Titles and units pass through EscapeMarkup on their
 * way into the text.
 */
#include "lineview/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "station/JsonFields.h"
#include "station/MarkupText.h"

namespace lineview {

namespace {

// The share of a range added on each side of it.
constexpr double RangePadding = 0.05;
// Pixels between the axis and its labels, and the labels' font height.
constexpr double LabelGap = 6.0;
constexpr double LabelHalfHeight = 4.0;

}  // namespace

// low and high must differ, as their difference is the divisor. With low 0, high 10, from 256 and
// to 16, the value 5 lands at 256 + 5 * -240 / 10 = 136.
double SvgScale::At(double value) const {
  return from + (value - low) * (to - from) / (high - low);
}

ValueRange PaddedRange(const std::vector<double>& values) {
  double low = INFINITY;
  double high = -INFINITY;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (!std::isfinite(low)) return {};
  if (low == high) return {low - 1.0, high + 1.0};
  // Values from 10 to 30 give a pad of 1 and so the range 9 to 31.
  const double pad = (high - low) * RangePadding;
  return {low - pad, high + pad};
}

std::vector<double> AxisTicks(double low, double high, int most) {
  std::vector<double> ticks;
  // Written as a negation so that a NaN limit also ends here with no ticks.
  if (!(high > low) || most < 1) return ticks;
  // For 0 to 100 and most 6, rough is 16.7 and power 10; the factor 1 gives 10, too small, and 2
  // gives 20, so the ticks are 0, 20 and on to 100.
  const double rough = (high - low) / most;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  // Starts at the first multiple of step not below low. Repeated adding can leave a tiny remainder
  // where zero is meant, and ceil can yield -0.0; both become a plain 0.0, so that no label reads
  // "-0".
  for (double t = std::ceil(low / step) * step; t <= high; t += step)
    ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
  return ticks;
}

std::string SvgNumber(double value) { return station::NumberText(value); }

std::string TickLabel(double value, double step) {
  // A step of 0.05 gives ceil(1.301) = 2 decimals. The 1e-9 absorbs rounding in a step found by
  // subtraction, so that one just below 0.1 still gets one decimal and not two.
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(decimals);
  text << value;
  return text.str();
}

std::string SvgOpening(const SvgFrame& frame, const std::string& cssClass,
                       const std::string& title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + cssClass + "\" width=\"" +
         SvgNumber(frame.width) + "\" height=\"" + SvgNumber(frame.height) + "\" viewBox=\"0 0 " +
         SvgNumber(frame.width) + " " + SvgNumber(frame.height) + "\" role=\"img\"><title>" +
         station::EscapeMarkup(title) + "</title>\n";
}

std::string ValueAxis(const SvgFrame& frame, const SvgScale& scale, const std::string& unit) {
  std::string svg;
  const std::vector<double> ticks = AxisTicks(scale.low, scale.high, 6);
  // The labels' decimals follow the spacing of the first two ticks; a single tick has no spacing
  // and is labelled as a whole number.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (double t : ticks) {
    const std::string y = SvgNumber(scale.At(t));
    svg += "<line class=\"grid\" x1=\"" + SvgNumber(frame.left) + "\" y1=\"" + y + "\" x2=\"" +
           SvgNumber(frame.right) + "\" y2=\"" + y + "\"/><text x=\"" +
           SvgNumber(frame.left - LabelGap) + "\" y=\"" + SvgNumber(scale.At(t) + LabelHalfHeight) +
           "\" text-anchor=\"end\">" + TickLabel(t, step) + "</text>\n";
  }
  svg += "<line class=\"axis\" x1=\"" + SvgNumber(frame.left) + "\" y1=\"" + SvgNumber(frame.top) +
         "\" x2=\"" + SvgNumber(frame.left) + "\" y2=\"" + SvgNumber(frame.bottom) +
         "\"/><line class=\"axis\" x1=\"" + SvgNumber(frame.left) + "\" y1=\"" +
         SvgNumber(frame.bottom) + "\" x2=\"" + SvgNumber(frame.right) + "\" y2=\"" +
         SvgNumber(frame.bottom) + "\"/>\n";
  if (!unit.empty())
    svg += "<text class=\"unit\" x=\"4\" y=\"" + SvgNumber(frame.top - LabelHalfHeight + 8) +
           "\">" + station::EscapeMarkup(unit) + "</text>\n";
  return svg;
}

}  // namespace lineview
