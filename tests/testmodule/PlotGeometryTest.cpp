// The recording display's geometry as pure functions: columns of bins and samples, rows of
// levels and samples, the bin under the cursor, the zoom steps, each against the numbers the
// drawing rules give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/Canvas.h"
#include "testmodule/Navigation.h"
#include "testmodule/display/PlotGeometry.h"
#include "tests/testmodule/CaseNames.h"

namespace {

using case_names::PrintTo;

// Rows too far up for a line coordinate, infinite ones included, are expected at -Limit.
constexpr std::int64_t Limit = TCanvas::LineCoordinateLimit;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Works for any case struct with a `name`, which becomes the last part of the test's name.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// `x` counts from the plot's left edge, which lies at column 5 of the form; cursor positions,
// further down, are form columns.
struct BinXCase {
  const char* name;
  int bin, startBin, zoom;
  std::int64_t x;
  bool shown;
};

class SpectrumColumns : public testing::TestWithParam<BinXCase> {};

// The column is 10 + round((bin - startBin) * zoom / 10), with halves going to the even number.
// Bin 201 from 200 at zoom 40 gives 10 + 4 = 14.
TEST_P(SpectrumColumns, BinSitsAtRoundedTenthOfItsZoomedOffset) {
  const BinXCase& c = GetParam();
  EXPECT_EQ(SpectrumBinX(c.bin, c.startBin, c.zoom), c.x);
  EXPECT_EQ(SpectrumBarShown(c.x), c.shown);
}

// Bins 5, 15, 25 and 35 at zoom 1 lie at 0.5, 1.5, 2.5 and 3.5 and round to 0, 2, 2 and 4, which
// tells this rounding from rounding halves up. Bars show in columns 9 to 419 only: bin 198 from
// 200 at zoom 10 falls on 8, and bin 4095 rounds from 409.5 to 410 and so falls on 420.
INSTANTIATE_TEST_SUITE_P(Cases, SpectrumColumns,
                         testing::Values(BinXCase{"FirstBin", 0, 0, 1, 10, true},
                                         BinXCase{"FiveHalvesToEven", 5, 0, 1, 10, true},
                                         BinXCase{"FifteenHalvesToEven", 15, 0, 1, 12, true},
                                         BinXCase{"TwentyFiveHalvesDown", 25, 0, 1, 12, true},
                                         BinXCase{"ThirtyFiveHalvesUp", 35, 0, 1, 14, true},
                                         BinXCase{"Bin4094IsTheLastShown", 4094, 0, 1, 419, true},
                                         BinXCase{"Bin4095FallsOn420", 4095, 0, 1, 420, false},
                                         BinXCase{"Bin4096FallsOn420", 4096, 0, 1, 420, false},
                                         BinXCase{"ZoomTenOnePixelPerBin", 300, 200, 10, 110, true},
                                         BinXCase{"ZoomFortyFourPixelsPerBin", 201, 200, 40, 14,
                                                  true},
                                         BinXCase{"BeforeTheStartBin", 100, 200, 20, -190, false},
                                         BinXCase{"JustInsideOnTheLeft", 199, 200, 10, 9, true},
                                         BinXCase{"OnTheLeftEdge", 198, 200, 10, 8, false}),
                         CaseName<BinXCase>);

struct BarCase {
  const char* name;
  double level;
  std::int64_t y;
};

class SpectrumBarTops : public testing::TestWithParam<BarCase> {};

// The level is cut toward zero, not rounded: 50.9 becomes 50 and the row 100 - 50 = 50. The cap at
// 99 keeps levels below 2, negative ones too, from going under the lowest row.
TEST_P(SpectrumBarTops, AreHundredLessTheTruncatedLevelAtMost99) {
  EXPECT_EQ(SpectrumBarY(GetParam().level), GetParam().y);
}

// Nothing limits a bar at the box's top: 130 dB gives -30. Only values beyond the canvas's range
// are cut, to -Limit, and a level that is not a number lands on the lowest row, 99.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumBarTops,
    testing::Values(BarCase{"Zero", 0.0, 99}, BarCase{"Below2", 1.99, 99}, BarCase{"Two", 2.0, 98},
                    BarCase{"Floor", -94.0, 99}, BarCase{"SmallNegative", -0.5, 99},
                    BarCase{"FiftyPointNine", 50.9, 50}, BarCase{"Hundred", 100.0, 0},
                    BarCase{"AboveTheBox", 130.0, -30}, BarCase{"SeveralHundredDb", 812.7, -712},
                    BarCase{"Huge", 1e300, -Limit}, BarCase{"Infinite", Infinity, -Limit},
                    BarCase{"NotANumber", NaN, 99}),
    CaseName<BarCase>);

// Same rule as SpectrumBinX with start 0 and zoom 1, whatever the view shows: bin 682 gives 10 +
// round(68.2) = 78.
TEST(SpectrumGeometry, DistortionTicksStandUnzoomedFromBinZero) {
  EXPECT_EQ(DistortionTickX(0), 10);
  EXPECT_EQ(DistortionTickX(5), 10);
  EXPECT_EQ(DistortionTickX(15), 12);
  EXPECT_EQ(DistortionTickX(682), 78);
  EXPECT_EQ(DistortionTickX(4092), 419);
}

// Halves go to the even number here too: 500 / 8 = 62.5 gives 62 and 500 / 40 = 12.5 gives 12,
// while 500 / 32 = 15.625 gives 16.
TEST(SpectrumGeometry, LabelIntervalsAreRound500OverTheZoom) {
  const std::pair<int, int> intervals[] = {{1, 500}, {2, 250}, {4, 125}, {5, 100}, {8, 62},
                                           {10, 50}, {16, 31}, {20, 25}, {32, 16}, {40, 12}};
  for (const auto& [zoom, interval] : intervals) EXPECT_EQ(LabelInterval(zoom), interval) << zoom;
}

struct CursorCase {
  const char* name;
  int x, zoom, startBin;
  std::int32_t bin;
};

class BinsUnderTheCursor : public testing::TestWithParam<CursorCase> {};

// The bin is startBin + round((x - 15) * 10 / zoom). The 15 is the plot's left edge at 5 plus the
// 10 columns before the first bin.
TEST_P(BinsUnderTheCursor, AreTheInverseOfTheColumns) {
  const CursorCase& c = GetParam();
  EXPECT_EQ(BinUnderCursor(c.x, c.zoom, c.startBin), c.bin);
}

// The result is not cut to the spectrum: x 449 gives 4340, and x 11, left of the start, gives -4.
// At zoom 20, x 16 lies at 0.5 and rounds to 0, x 18 at 1.5 and rounds to 2. An infinite quotient
// goes to the end of the 32-bit range on its side, and 0 / 0 counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinsUnderTheCursor,
    testing::Values(CursorCase{"StartColumn", 15, 1, 0, 0},
                    CursorCase{"RightEdgeBeyondTheBins", 449, 1, 0, 4340},
                    CursorCase{"Bin200", 35, 1, 0, 200}, CursorCase{"Bin400", 55, 1, 0, 400},
                    CursorCase{"HalfHalvesToEven", 16, 20, 0, 0},
                    CursorCase{"OneAndAHalf", 18, 20, 0, 2},
                    CursorCase{"Scrolled", 415, 20, 100, 300},
                    CursorCase{"LeftOfTheStart", 11, 10, 0, -4},
                    // Before the start values are set the zoom is 0: the division is infinite, and
                    // 0 / 0 at the start column.
                    CursorCase{"NoZoomRight", 16, 0, 0, std::numeric_limits<std::int32_t>::max()},
                    CursorCase{"NoZoomLeft", 14, 0, 0, std::numeric_limits<std::int32_t>::min()},
                    CursorCase{"NoZoomAtTheStart", 15, 0, 0, 0}),
    CaseName<CursorCase>);

// The column is point * zoom + 10, so point 10 at zoom 40 stands at 410 and point 11 already
// beyond the last plot column, 419.
TEST(TimeGeometry, PointsStandTheZoomApartFromColumnTen) {
  EXPECT_EQ(TimePlotX(1, 1), 11);
  EXPECT_EQ(TimePlotX(409, 1), 419);
  EXPECT_EQ(TimePlotX(10, 40), 410);
  EXPECT_EQ(TimePlotX(11, 40), 450);
  // The product does not fit 32 bits, so it must be formed in 64.
  EXPECT_EQ(TimePlotX(409, std::numeric_limits<int>::max()),
            409 * std::int64_t{std::numeric_limits<int>::max()} + 10);
}

TEST(TimeGeometry, OffsetIsTheRoundedMeanOfItsModesSamples) {
  analysis::SignalArray samples{};
  for (int i = 1; i <= 819; ++i) samples[i] = 2.5;  // mean 2.5 rounds to 2
  // Overwrites each tenth slot, the only ones the Compressed mode reads: 10, 20, up to 8190. Its
  // mean is then 3.5, while the Standard mode's is 2128.5 / 819, about 2.6, which rounds to 3; the
  // two modes cannot be mistaken for each other.
  for (int i = 1; i <= 819; ++i) samples[10 * i] = 3.5;
  // One such value counted by mistake would move the mean by more than a million, so an index that
  // is off by one cannot pass.
  samples[0] = 1e9;     // never counted
  samples[821] = 1e9;   // past the Standard mode's samples
  samples[8191] = 1e9;  // past the Compressed mode's
  // Standard: 81 of slots 1 to 819 are multiples of ten and hold 3.5.
  EXPECT_EQ(TimePlotOffset(samples, false), std::nearbyint((738 * 2.5 + 81 * 3.5) / 819));
  EXPECT_EQ(TimePlotOffset(samples, true), 4.0);  // 3.5 rounds to 4
  // A record of zeros has peak 0; a scale of 1 in its place keeps the rows from being divided by
  // zero.
  EXPECT_EQ(TimePlotScalePeak(0.0), 1.0);
  EXPECT_EQ(TimePlotScalePeak(3.0), 3.0);
}

struct SampleCase {
  const char* name;
  double sample, offset, peak;
  bool compressed;
  std::int64_t y;
};

class TimeSampleRows : public testing::TestWithParam<SampleCase> {};

// The row is 50 - round((sample - offset) * 50 / peak): 0 for a sample one peak above the offset,
// 100 for one a peak below it.
TEST_P(TimeSampleRows, AreFiftyLessTheScaledDeviation) {
  const SampleCase& c = GetParam();
  EXPECT_EQ(TimeSampleY(c.sample, c.offset, c.peak, c.compressed), c.y);
}

// The Standard mode scales 0.9 to 45 and gives row 5; the Compressed mode first cuts the sample to
// 0 and gives 50, and cuts -1.9 to -1, which gives 100. In the rounding cases 0.125 * 50 / 12.5 =
// 0.5 goes to 0 and 0.375 * 50 / 12.5 = 1.5 goes to 2. A peak of 0 makes the quotient infinite,
// hence -Limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSampleRows,
    testing::Values(SampleCase{"OnTheOffset", 7, 7, 1, false, 50},
                    SampleCase{"PeakAbove", 1000, 0, 1000, false, 0},
                    SampleCase{"PeakBelow", -1000, 0, 1000, false, 100},
                    SampleCase{"HalfHalvesToEven", 0.125, 0, 12.5, false, 50},
                    SampleCase{"OneAndAHalfToTwo", 0.375, 0, 12.5, false, 48},
                    SampleCase{"StandardScalesTheFraction", 0.9, 0, 1, false, 5},
                    SampleCase{"CompressedTruncatesFirst", 0.9, 0, 1, true, 50},
                    SampleCase{"CompressedTruncatesTowardZero", -1.9, 0, 1, true, 100},
                    // Samples of up to 2^31 words scaled by 2000 on a full scale of 1.0 lie far
                    // outside the frame, and are kept exactly.
                    SampleCase{"FarAbove", 4294967296000.0, 0, 1, false, 50 - 214748364800000},
                    SampleCase{"FarBelow", -4294967296000.0, 0, 1, true, 50 + 214748364800000},
                    SampleCase{"BeyondTheCanvas", 1e300, 0, 1, false, -Limit},
                    SampleCase{"NoScale", 1, 0, 0, false, -Limit},
                    SampleCase{"NotANumber", NaN, 0, 1, false, 50}),
    CaseName<SampleCase>);

TEST(TimeGeometry, CompressedPointsAndTheCaptionsTimes) {
  // A later start leaves fewer points: 409 - round(start / 10), so 15 gives 409 - 2 = 407 and 4090
  // leaves none.
  EXPECT_EQ(CompressedPointCount(0), 409);
  EXPECT_EQ(CompressedPointCount(5), 409);  // 0.5 rounds to 0
  EXPECT_EQ(CompressedPointCount(15), 407);
  EXPECT_EQ(CompressedPointCount(4000), 9);
  EXPECT_EQ(CompressedPointCount(4090), 0);

  // Start over rate, in whole microseconds: 3 / 24000 s is exactly 125, 1 / 24000 s is 41.67 and
  // rounds to 42.
  EXPECT_EQ(StartTimeMicroseconds(0, 24000.0), 0);
  EXPECT_EQ(StartTimeMicroseconds(3, 24000.0), 125);
  EXPECT_EQ(StartTimeMicroseconds(1, 24000.0), 42);
  EXPECT_EQ(StartTimeMicroseconds(4000, 24000.0), 166667);

  // 5000 over the zoom, ten times that in the Compressed mode: 50000 / 3 rounds to 16667.
  EXPECT_EQ(TimeWindowMicroseconds(1, false), 5000);
  EXPECT_EQ(TimeWindowMicroseconds(40, false), 125);
  EXPECT_EQ(TimeWindowMicroseconds(3, false), 1667);
  EXPECT_EQ(TimeWindowMicroseconds(3, true), 16667);
  EXPECT_EQ(TimeWindowMicroseconds(40, true), 1250);
}

TEST(ZoomSteps, DoubleUpTo40AndHalveHalvesToEvenDownTo1) {
  // Each result is the next step's input, so one wrong step shows in the ones after it too.
  std::int32_t zoom = 1;
  for (const std::int32_t expected : {2, 4, 8, 16, 32, 40, 40})
    EXPECT_EQ(zoom = ZoomedIn(zoom), expected);
  for (const std::int32_t expected : {20, 10, 5, 2, 1, 1})
    EXPECT_EQ(zoom = ZoomedOut(zoom), expected);
  // 1.5 rounds to the even 2, and a zoom of 0 is lifted to 1, so zooming out never gives 0.
  EXPECT_EQ(ZoomedOut(3), 2);
  EXPECT_EQ(ZoomedOut(0), 1);
  // Twice this value does not fit 32 bits; the cap of 40 must hold without the doubling
  // overflowing.
  EXPECT_EQ(ZoomedIn(std::numeric_limits<std::int32_t>::max()), 40);

  // A drag zooms in faster than the button: below 10 it goes straight to 10, from there it
  // doubles, up to 40.
  const std::pair<std::int32_t, std::int32_t> dragZooms[] = {{1, 10},  {9, 10},  {10, 20},
                                                             {20, 40}, {32, 40}, {40, 40}};
  for (const auto& [before, after] : dragZooms) EXPECT_EQ(DragZoomedIn(before), after) << before;

  // The middle is the start plus half the width, rounded by itself: 200 + round(201 / 2) = 300.
  EXPECT_EQ(MiddleOfDrag(200, 400), 300);
  EXPECT_EQ(MiddleOfDrag(200, 401), 300);  // 100.5 rounds to 100
  EXPECT_EQ(MiddleOfDrag(200, 403), 302);  // 101.5 rounds to 102
}

// Points on the border are outside: x must lie in 11 to 449 and y in 51 to 169, in form
// coordinates.
TEST(SpectrumArea, IsTheOpenRectangleOverThePlot) {
  EXPECT_TRUE(InSpectrumArea(11, 51));
  EXPECT_TRUE(InSpectrumArea(449, 169));
  EXPECT_FALSE(InSpectrumArea(10, 100));
  EXPECT_FALSE(InSpectrumArea(450, 100));
  EXPECT_FALSE(InSpectrumArea(100, 50));
  EXPECT_FALSE(InSpectrumArea(100, 170));
}

}  // namespace
