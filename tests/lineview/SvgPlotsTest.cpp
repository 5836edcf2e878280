// The plots as pure functions: where each mark stands by the documented geometry
// (docs/line-view.md), what is marked beyond the control limits, and every outside text escaped.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cmath>
#include <string>
#include <vector>

#include "lineview/SvgBars.h"
#include "lineview/SvgControlChart.h"
#include "lineview/SvgHistogram.h"
#include "tests/support/XmlQuery.h"

namespace {

// The SVG parsed strictly as XML: a text that broke out of its element would not parse or
// would add elements.
class Svg {
 public:
  explicit Svg(const std::string& text)
      : doc_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "plot.svg", nullptr,
                           XML_PARSE_NONET)),
        query_(doc_) {}
  bool Parsed() const { return doc_ != nullptr; }
  // The attribute of every element of that name (in the SVG namespace), with an optional
  // XPath predicate such as "[@class='limit']".
  std::vector<std::string> Attribute(const std::string& element, const char* name,
                                     const std::string& predicate = "") const {
    std::vector<std::string> values;
    // The elements live in the SVG namespace, where a plain //circle would match nothing, so
    // local-name() compares the bare name. The predicate is appended as it stands and brings its
    // own brackets.
    for (xmlNodePtr node : query_.Nodes("//*[local-name()='" + element + "']" + predicate))
      values.push_back(XmlQuery::Attribute(node, name));
    return values;
  }
  std::size_t Count(const std::string& element) const {
    return query_.Nodes("//*[local-name()='" + element + "']").size();
  }

 private:
  // Declared ahead of query_ because members are initialised in the order of declaration and
  // query_ is built from doc_.
  xmlDocPtr doc_;
  XmlQuery query_;
};

TEST(ControlChart, EachValueStandsWhereTheDocumentedGeometryPutsIt) {
  lineview::ControlChart chart;
  // Only 14.0 lies beyond the control limits 8 and 12, and it is still under upperLimit at 15, so
  // its class shows that the control limits decide, not upperLimit.
  chart.values = {10.0, 11.0, 9.5, 14.0, 10.2};
  chart.labels = {"a", "b", "c", "d", "e"};
  chart.centre = 10.0;
  chart.lowerControl = 8.0;
  chart.upperControl = 12.0;
  chart.upperLimit = 15.0;
  const Svg svg(lineview::ControlChartSvg(chart));
  ASSERT_TRUE(svg.Parsed());
  // Plot area x 64 to 672, y 256 (bottom) to 16 (top); values from the lowest to the highest of
  // values and lines (8 to 15), a twentieth of that range beyond each.
  const double low = 8.0 - 0.35;
  const double high = 15.0 + 0.35;
  const auto cx = svg.Attribute("circle", "cx");
  const auto cy = svg.Attribute("circle", "cy");
  const auto css = svg.Attribute("circle", "class");
  ASSERT_EQ(cx.size(), chart.values.size());
  for (std::size_t i = 0; i < cx.size(); ++i) {
    SCOPED_TRACE(i);
    // The width of 608 is cut into five slots of 121.6 and a value stands in the middle of its
    // slot: the first at 64 + 60.8 = 124.8, the last at 611.2.
    EXPECT_NEAR(std::stod(cx[i]), 64 + (i + 0.5) * 608 / 5.0, 1e-9);
    // SVG's y grows downwards, so a larger value is taken off the bottom edge: 14.0 gives 256 -
    // 240 * 6.35 / 7.7, about 58.1.
    EXPECT_NEAR(std::stod(cy[i]), 256 - 240 * (chart.values[i] - low) / (high - low), 1e-9);
    EXPECT_EQ(css[i], i == 3 ? "value beyond" : "value");
  }
}

TEST(ControlChart, OneValueOrEqualValuesStillMakeAScale) {
  // The first element names its type so that the list's element type can be deduced; the braces of
  // the second are then converted to it.
  for (const std::vector<double>& values : {std::vector<double>{5.0}, {2.0, 2.0, 2.0}}) {
    lineview::ControlChart chart;
    chart.values = values;
    const Svg svg(lineview::ControlChartSvg(chart));
    ASSERT_TRUE(svg.Parsed());
    for (const std::string& y : svg.Attribute("circle", "cy")) {
      // With no spread and no limits set, lowest and highest coincide; dividing by that zero range
      // would put nan or inf into cy, which std::stod reads without complaint.
      EXPECT_TRUE(std::isfinite(std::stod(y)));
      EXPECT_NEAR(std::stod(y), (256 + 16) / 2.0, 1e-9) << "a flat series is drawn midway";
    }
  }
}

TEST(Plots, TextsFromTheStoreAreEscaped) {
  const std::string markup = "<script>alert(1)</script> & \"q\" 'a'";
  lineview::ControlChart chart;
  chart.values = {1.0, 2.0};
  chart.labels = {markup, markup};
  chart.title = markup;
  chart.unit = markup;
  const std::string bars =
      lineview::BarsSvg({{markup, 3.0, "/unit?serial=\"><script>"}, {"plain", 1.0, ""}}, markup);
  for (const std::string& text :
       {lineview::ControlChartSvg(chart), bars,
        lineview::HistogramSvg({{1.0, 2.0}, std::nullopt, std::nullopt, markup, markup})}) {
    const Svg svg(text);
    ASSERT_TRUE(svg.Parsed()) << text;
    EXPECT_EQ(svg.Count("script"), 0u);
    // The raw text is searched too, since a tag inside a comment or a CDATA section would parse
    // and not be counted as an element.
    EXPECT_EQ(text.find("<script"), std::string::npos);
  }
  const Svg parsed(bars);
  // Parsing undoes the escapes, so the original link comes back. The list has one entry, so the
  // bar with the empty link gets no "a" element.
  EXPECT_EQ(parsed.Attribute("a", "href"), std::vector<std::string>{"/unit?serial=\"><script>"})
      << "the link kept as it was given, inside its attribute";
}

TEST(Histogram, CountsEveryFiniteValueOnceInTheBinItFallsIn) {
  lineview::Histogram histogram;
  histogram.values = {1.0, 1.1, 1.2, 2.0, 2.9, 3.0, NAN, INFINITY};
  histogram.lowerLimit = 0.0;
  histogram.upperLimit = 4.0;
  const lineview::HistogramBins bins = lineview::BinsOf(histogram);
  // Range 0 to 4 widened by 0.2 on each side; sqrt(6) rounded up is 3, at least 5 bins.
  ASSERT_EQ(bins.counts.size(), 5u);
  EXPECT_NEAR(bins.low, -0.2, 1e-12);
  EXPECT_NEAR(bins.width, 4.4 / 5, 1e-12);
  // Worked out apart from BinsOf: 1.0 gives 1.2 / 0.88 = 1.36, bin 1, and 2.9 gives 3.52, bin 3.
  // The result is 0, 3, 1, 2, 0.
  std::vector<std::size_t> expected(5, 0);
  for (double v : {1.0, 1.1, 1.2, 2.0, 2.9, 3.0})
    ++expected[static_cast<std::size_t>(std::floor((v + 0.2) / (4.4 / 5)))];
  EXPECT_EQ(bins.counts, expected);
  const Svg svg(lineview::HistogramSvg(histogram));
  ASSERT_TRUE(svg.Parsed());
  std::vector<std::size_t> drawn;
  for (const std::string& count : svg.Attribute("rect", "data-count"))
    drawn.push_back(std::stoul(count));
  // The outer bins are empty, so equality also requires a rect with a data-count of 0 for them.
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(svg.Attribute("line", "x1", "[@class='limit']").size(), 2u);
}

TEST(Histogram, GivesWholeValuesABinOfTheirOwn) {
  lineview::Histogram durations;
  durations.values = {30, 31, 31, 33, 33, 33};
  const lineview::HistogramBins bins = lineview::BinsOf(durations);
  EXPECT_DOUBLE_EQ(bins.low, 29.5);
  EXPECT_DOUBLE_EQ(bins.width, 1.0);
  EXPECT_EQ(bins.counts, (std::vector<std::size_t>{1, 2, 0, 3}));
  durations.values.push_back(80);  // spanning more than 30: bins as for any values
  EXPECT_EQ(lineview::BinsOf(durations).counts.size(), 5u);
}

TEST(Histogram, BinsCountedValuesAsTheValuesRepeated) {
  lineview::Histogram counted;
  counted.values = {30, 33, 31, 90};
  // counts[i] belongs to values[i]. The sum is 46, while the four entries alone would give only 5
  // bins; the 90 makes the span 60, too wide for whole-value bins.
  counted.counts = {1, 3, 2, 40};
  lineview::Histogram repeated;
  for (std::size_t i = 0; i < counted.values.size(); ++i)
    repeated.values.insert(repeated.values.end(), counted.counts[i], counted.values[i]);
  const lineview::HistogramBins ofCounted = lineview::BinsOf(counted);
  const lineview::HistogramBins ofRepeated = lineview::BinsOf(repeated);
  EXPECT_EQ(ofCounted.counts, ofRepeated.counts);
  EXPECT_EQ(ofCounted.low, ofRepeated.low);
  EXPECT_EQ(ofCounted.width, ofRepeated.width);
  EXPECT_EQ(ofCounted.counts.size(), 7u) << "sqrt(46) rounded up: as many bins as for 46 values";
  // Both vectors are cut together to stay paired. Without the 90 the span is 3 and the whole-value
  // bins return.
  counted.values.resize(3);
  counted.counts.resize(3);
  EXPECT_EQ(lineview::BinsOf(counted).counts, (std::vector<std::size_t>{1, 2, 0, 3}));
}

TEST(Bars, KeepTheirOrderAndTheirLengthsProportion) {
  // The values are not sorted, so a plot that ordered its bars by length would fail the checks
  // below.
  const Svg svg(
      lineview::BarsSvg({{"first", 8.0, ""}, {"second", 2.0, ""}, {"third", 4.0, ""}}, "t"));
  ASSERT_TRUE(svg.Parsed());
  const auto widths = svg.Attribute("rect", "width");
  const auto ys = svg.Attribute("rect", "y");
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_NEAR(std::stod(widths[1]) / std::stod(widths[0]), 0.25, 1e-9);
  EXPECT_NEAR(std::stod(widths[2]) / std::stod(widths[0]), 0.5, 1e-9);
  EXPECT_LT(std::stod(ys[0]), std::stod(ys[1]));
  EXPECT_LT(std::stod(ys[1]), std::stod(ys[2]));
}

}  // namespace
