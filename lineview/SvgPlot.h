// What every plot of the line's pages shares: the frame of the plot area, a linear scale from
// values to pixels, the ticks of an axis and the SVG element's opening. Each plot is a pure
// function of plain values (SvgControlChart.h, SvgHistogram.h, SvgBars.h), so that it is drawn
// and tested without a store or a server. Every text from outside is escaped for XML.
#pragma once

#include <string>
#include <vector>

namespace lineview {

// The plot area inside the picture, in pixels; docs/line-view.md gives the figures.
struct SvgFrame {
  double width = 720.0;
  double height = 300.0;
  double left = 64.0;
  double right = 672.0;  // the lines' labels to the right of it
  double top = 16.0;
  double bottom = 256.0;
};

// Values from `low` to `high` onto pixels from `from` to `to` (an axis upwards has from > to).
struct SvgScale {
  double low = 0.0;
  double high = 1.0;
  double from = 0.0;
  double to = 1.0;
  double At(double value) const;
};

// The range of `values` widened by a twentieth of it on each side (by 1 when they are all
// equal), so that no mark sits on the frame; values that are not finite are left out. {0, 1}
// when none is finite.
struct ValueRange {
  double low = 0.0;
  double high = 1.0;
};
ValueRange PaddedRange(const std::vector<double>& values);

// Round values inside [low, high] at a step of 1, 2 or 5 times a power of ten, at most `most`.
std::vector<double> AxisTicks(double low, double high, int most);

// A number for an SVG attribute: shortest round-trip decimal text.
std::string SvgNumber(double value);
// A tick's label: as few decimals as the step needs.
std::string TickLabel(double value, double step);

// `<svg ...>` of the frame's size with the class and an accessible title (escaped).
std::string SvgOpening(const SvgFrame& frame, const std::string& cssClass,
                       const std::string& title);
// The value axis on the left: its grid lines and labels for `scale`, and the unit above it.
std::string ValueAxis(const SvgFrame& frame, const SvgScale& scale, const std::string& unit);

}  // namespace lineview
