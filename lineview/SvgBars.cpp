/*
 * Draws labelled values as horizontal bars, one row each from the top down, in a picture of fixed
 * width whose height follows the number of bars. The largest value sets the scale, so lengths
 * compare only within one picture.
 */
#include "lineview/SvgBars.h"

#include <algorithm>

#include "station/MarkupText.h"

namespace lineview {

namespace {

constexpr double Width = 720.0;
constexpr double LabelWidth = 360.0;  // the labels' column, left of the bars
constexpr double ValueWidth = 48.0;   // the values' column, right of the longest bar
constexpr double Gap = 4.0;
constexpr double TextBaseline = 15.0;

}  // namespace

std::string BarsSvg(const std::vector<Bar>& bars, const std::string& title) {
  SvgFrame frame;
  frame.width = Width;
  // Three bars give 22 * 3 + 4 = 70; no bars still get the height of one row.
  frame.height = BarHeight * static_cast<double>(std::max<std::size_t>(bars.size(), 1)) + Gap;
  double most = 0.0;
  for (const Bar& bar : bars) most = std::max(most, bar.value);
  // The largest value reaches x = 672, a bar 312 long. When no value is above zero, 1 stands in so
  // that the scale does not span nothing.
  const SvgScale x{0.0, most > 0 ? most : 1.0, LabelWidth, Width - ValueWidth};
  std::string svg = SvgOpening(frame, "bars", title);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    const double top = BarHeight * static_cast<double>(i) + Gap;
    std::string row = "<text class=\"bar-label\" x=\"" + SvgNumber(LabelWidth - Gap) + "\" y=\"" +
                      SvgNumber(top + TextBaseline) + "\" text-anchor=\"end\">" +
                      station::EscapeMarkup(bar.label) + "</text><rect class=\"bar\" x=\"" +
                      SvgNumber(LabelWidth) + "\" y=\"" + SvgNumber(top) + "\" width=\"" +
                      SvgNumber(x.At(bar.value) - LabelWidth) + "\" height=\"" +
                      SvgNumber(BarHeight - Gap) + "\"/><text class=\"bar-value\" x=\"" +
                      SvgNumber(x.At(bar.value) + Gap) + "\" y=\"" + SvgNumber(top + TextBaseline) +
                      "\">" + SvgNumber(bar.value) + "</text>";
    // The link wraps label, bar and value, so the whole row can be clicked.
    if (!bar.link.empty())
      row = "<a href=\"" + station::EscapeMarkup(bar.link) + "\">" + row + "</a>";
    svg += row + "\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace lineview
