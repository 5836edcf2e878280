/*
 * Sorts weighted values into equal bins and draws them as an SVG histogram with the limits marked.
 * BinsOf alone decides where bins lie, and HistogramSvg takes both its scales from the result. The
 * limits take part in choosing the range, so their lines have a place on the axis even when no
 * value comes near them.
 */
#include "lineview/SvgHistogram.h"

#include <algorithm>
#include <cmath>

#include "station/MarkupText.h"

namespace lineview {

namespace {

constexpr std::size_t FewestBins = 5;
constexpr std::size_t MostBins = 30;
constexpr double EdgeLabelGap = 16.0;
constexpr int MostEdgeLabels = 8;

std::string LimitLine(const SvgFrame& frame, double x, const char* label) {
  return "<line class=\"limit\" x1=\"" + SvgNumber(x) + "\" y1=\"" + SvgNumber(frame.top) +
         "\" x2=\"" + SvgNumber(x) + "\" y2=\"" + SvgNumber(frame.bottom) +
         "\"/><text class=\"line-label\" x=\"" + SvgNumber(x + 3) + "\" y=\"" +
         SvgNumber(frame.top + 10) + "\">" + label + "</text>\n";
}

}  // namespace

HistogramBins BinsOf(const Histogram& histogram) {
  std::vector<double> finite;
  std::vector<std::size_t> weights;
  std::size_t total = 0;
  for (std::size_t i = 0; i < histogram.values.size(); ++i) {
    // A NaN or infinity has no bin, so it is dropped along with its weight.
    if (!std::isfinite(histogram.values[i])) continue;
    finite.push_back(histogram.values[i]);
    // Without counts each value stands for one run. When counts are given there must be one per
    // value: at() throws if the list is too short.
    weights.push_back(histogram.counts.empty() ? 1 : histogram.counts.at(i));
    total += weights.back();
  }
  std::vector<double> all = finite;
  for (const auto& limit : {histogram.lowerLimit, histogram.upperLimit})
    if (limit) all.push_back(*limit);
  // A limit counts here too: whole values with a limit of 2.5 take the general path below.
  const bool whole = !finite.empty() && std::all_of(all.begin(), all.end(),
                                                    [](double v) { return v == std::round(v); });
  if (whole) {
    const auto [lowest, highest] = std::minmax_element(all.begin(), all.end());
    // A span of 29 needs 30 bins, the most allowed; anything wider falls through to the general
    // path.
    if (*highest - *lowest < static_cast<double>(MostBins)) {
      // Each whole value sits in the middle of its own bin. Values 2, 3 and 5 without limits start
      // at 1.5 and give four bins counting 1, 1, 0 and 1.
      HistogramBins bins{
          *lowest - 0.5, 1.0,
          std::vector<std::size_t>(static_cast<std::size_t>(*highest - *lowest) + 1, 0)};
      for (std::size_t i = 0; i < finite.size(); ++i)
        bins.counts[static_cast<std::size_t>(finite[i] - *lowest)] += weights[i];
      return bins;
    }
  }
  const ValueRange range = PaddedRange(all);
  // The square root of the number of runs, not of the distinct values: 100 runs give 10 bins. No
  // runs at all give the fewest, so there is always a bin to draw.
  const auto count = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(total)))), FewestBins,
      MostBins);
  HistogramBins bins{range.low, (range.high - range.low) / static_cast<double>(count),
                     std::vector<std::size_t>(count, 0)};
  for (std::size_t i = 0; i < finite.size(); ++i) {
    const auto bin = static_cast<std::size_t>(std::floor((finite[i] - bins.low) / bins.width));
    // A value at the very top of the range would land one past the end, so it goes into the last
    // bin.
    bins.counts[std::min(bin, count - 1)] += weights[i];
  }
  return bins;
}

std::string HistogramSvg(const Histogram& histogram, const SvgFrame& frame) {
  const HistogramBins bins = BinsOf(histogram);
  const double high = bins.low + bins.width * static_cast<double>(bins.counts.size());
  const SvgScale x{bins.low, high, frame.left, frame.right};
  // Safe to dereference because BinsOf returns at least one bin on either path.
  const std::size_t most = *std::max_element(bins.counts.begin(), bins.counts.end());
  // At least 1, so that empty bins do not leave the count axis without a span.
  const SvgScale y{0.0, std::max(1.0, static_cast<double>(most)), frame.bottom, frame.top};
  std::string svg = SvgOpening(frame, "histogram", histogram.title);
  svg += ValueAxis(frame, y, "runs");
  for (std::size_t i = 0; i < bins.counts.size(); ++i) {
    const double from = bins.low + bins.width * static_cast<double>(i);
    const double top = y.At(static_cast<double>(bins.counts[i]));
    svg += "<rect class=\"bin\" data-count=\"" + std::to_string(bins.counts[i]) + "\" x=\"" +
           SvgNumber(x.At(from)) + "\" y=\"" + SvgNumber(top) + "\" width=\"" +
           SvgNumber(x.At(from + bins.width) - x.At(from)) + "\" height=\"" +
           SvgNumber(frame.bottom - top) + "\"><title>" + SvgNumber(from) + " to " +
           SvgNumber(from + bins.width) + ": " + std::to_string(bins.counts[i]) +
           "</title></rect>\n";
  }
  std::vector<double> ticks = AxisTicks(bins.low, high, MostEdgeLabels);
  // Bins about whole values are named by their values.
  if (bins.width == 1.0 && std::round(bins.low) != bins.low)
    std::erase_if(ticks, [](double t) { return std::round(t) != t; });
  // Measured after the ticks between whole values are gone, so it is the distance between the
  // labels actually drawn.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (double t : ticks)
    svg += "<text x=\"" + SvgNumber(x.At(t)) + "\" y=\"" + SvgNumber(frame.bottom + EdgeLabelGap) +
           "\" text-anchor=\"middle\">" + TickLabel(t, step) + "</text>\n";
  svg += "<text class=\"unit\" x=\"" + SvgNumber(frame.right) + "\" y=\"" +
         SvgNumber(frame.bottom + 2 * EdgeLabelGap) + "\" text-anchor=\"end\">" +
         station::EscapeMarkup(histogram.unit) + "</text>\n";
  // Drawn after the bins so that the lines lie on top of them.
  if (histogram.lowerLimit) svg += LimitLine(frame, x.At(*histogram.lowerLimit), "LSL");
  if (histogram.upperLimit) svg += LimitLine(frame, x.At(*histogram.upperLimit), "USL");
  svg += "</svg>\n";
  return svg;
}

}  // namespace lineview
