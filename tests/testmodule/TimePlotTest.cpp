// The time plot on the canvas: each case's whole picture against one drawn here from the rules
// (frame, the polyline through the points they give, the caption), and redraws after the
// transform.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testmodule/Plots.h"
#include "analysis/RecordingReading.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Settings.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

namespace {

using case_names::PrintTo;

using Point = std::pair<std::int64_t, std::int64_t>;

// The points the rules give, in client pixels.
std::vector<Point> ExpectedPoints(const SignalArray& a, bool compressed, int zoom, int start) {
  // The peak comes from slots 1 to 819 in both modes, while the compressed mean takes every tenth
  // slot up to 8190. Slot 0 is never read.
  double peak = 0.0, sum = 0.0;
  for (int i = 1; i <= 819; ++i) {
    peak = std::max(peak, std::fabs(a[i]));
    sum += compressed ? a[10 * i] : a[i];
  }
  // A silent record gets a full scale of 1.0, so the division below never meets zero.
  const double p = peak == 0.0 ? 1.0 : peak;
  const double m = std::nearbyint(sum / 819);
  std::vector<Point> points;
  // In compressed mode the count shrinks as the start moves on: start 4000 leaves 409 - 400 = 9
  // points, whose last sample is slot 4090.
  const int count = compressed ? 409 - static_cast<int>(std::nearbyint(start / 10.0)) : 409;
  for (int i = 1; i <= count; ++i) {
    const int x = i * zoom + 10;
    const int k = start + (compressed ? 10 * i : i);
    // Two limits cut the line short. With zoom 40, i = 10 gives x = 410 and is kept, while i = 11
    // gives 450 and is dropped. At start 4000 in standard mode, slot 4096 ends the line after 96
    // points.
    if (k > 4096 || x >= 420) continue;
    const double deviation = compressed ? std::trunc(a[k] - m) : a[k] - m;
    // A deviation equal to the peak lies 50 pixels from the zero line at y 240. The row is 64 bits
    // wide because samples far beyond the peak give offsets of about 4.3e14 pixels.
    points.emplace_back(5 + x,
                        190 + 50 - static_cast<std::int64_t>(std::nearbyint(deviation * 50 / p)));
  }
  return points;
}

// A blank form whose canvas takes the expected drawing, so both pictures come from the same canvas
// code and can be compared pixel by pixel.
class Sheet : public TForm {
 public:
  Sheet(int width, int height)
      : TForm({"Sheet", width, height, true, false, clBtnFace, {"System", 13, false, clBlack}}) {}
};

// The picture of a time plot on an otherwise blank client area.
QImage ExpectedPicture(int width, int height, const std::vector<Point>& points,
                       const std::string& caption) {
  Sheet sheet(width, height);
  TCanvas& c = sheet.Canvas();
  c.Pen.color = clRed;
  // Bottom, top and zero line, then the left and right edges. They are drawn before the polyline,
  // which therefore covers the red where the two cross.
  const int lines[5][4] = {{10, 290, 430, 290},
                           {10, 190, 430, 190},
                           {10, 240, 430, 240},
                           {10, 190, 10, 290},
                           {430, 190, 430, 290}};
  for (const auto& l : lines) {
    c.MoveTo(l[0], l[1]);
    c.LineTo(l[2], l[3]);
  }
  c.Pen.color = clBlack;
  // The polyline starts on the zero line at x 15, where a point with i = 0 would lie, so the first
  // segment leads from there to the first sample.
  c.MoveTo(15, 240);
  for (const auto& [x, y] : points) c.LineTo(x, y);
  c.Brush.color = clBtnFace;
  c.TextOut(25, 295, caption);
  // The deep copy keeps the picture valid after the sheet is destroyed on return.
  return c.Image().copy();
}

// Scans row by row and gives the topmost differing pixel, or nullopt when there is none. The
// bounds come from the first picture, so both must have the same size.
std::optional<std::string> FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        std::ostringstream where;
        where << "first difference at (" << x << ", " << y << ")";
        return where.str();
      }
  return std::nullopt;
}

struct TimeCase {
  const char* name;
  std::function<double(int)> sample;  // slot 1 to 8200
  std::int16_t mode;
  std::int32_t zoom;
  int start;
  // Written out by hand for each case, which checks the count from ExpectedPoints independently of
  // its own arithmetic.
  std::size_t points;
  const char* caption;
};

// Alternating far above and below the peak of the first 819 samples, from slot 820 on.
double ZeroThenFarOutside(int k) {
  constexpr double Largest = 4294967295.0 * 2000.0;  // a word's full swing, scaled
  return k <= 819 ? 0.0 : (k % 2 == 0 ? Largest : -Largest);
}
double Wave(int k) { return 9000.0 * std::sin(k / 7.0) + 300.0 * std::cos(k / 3.0) + 41.7; }

class TimePlot : public StartedForm, public testing::WithParamInterface<TimeCase> {};

TEST_P(TimePlot, DrawsTheFrameThePointsOfItsModeAndTheCaption) {
  const TimeCase& c = GetParam();
  SignalArray samples{};
  for (int k = 1; k < static_cast<int>(samples.size()); ++k) samples[k] = c.sample(k);
  analysis::KeepAsRecorded(samples, RecordedSamples, TimeAmp);
  // Mode and zoom are set before the bar moves, because a move can redraw the plot by itself.
  TimePlotMode = c.mode;
  TimeZoom = c.zoom;
  form_->TimeBar.SetPosition(c.start);
  DrawTimePlot();

  const bool compressed = c.mode == CompressedTimePlot;
  // Computed from the kept record rather than the local samples, so it must follow KeepAsRecorded.
  const std::vector<Point> points = ExpectedPoints(RecordedSamples, compressed, c.zoom, c.start);
  EXPECT_EQ(points.size(), c.points);
  const QImage expected =
      ExpectedPicture(form_->ClientWidth(), form_->ClientHeight(), points, c.caption);
  EXPECT_EQ(FirstDifference(form_->Canvas().Image(), expected), std::nullopt);
  EXPECT_EQ(form_->Canvas().TextJournal().back(),
            (platform::TTextJournalEntry{25, 295, c.caption}));

  // The peak of the kept record, the plot's full scale.
  double peak = 0.0;
  for (int k = 1; k <= 819; ++k) peak = std::max(peak, std::fabs(samples[k]));
  EXPECT_EQ(TimeAmp, peak);
}

// The caption's start time is the start slot times 1000/24 us: 819 gives 34125. The window is 5000
// us, or 50000 compressed, divided by the zoom: 5000 / 3 rounds to 1667. In CompressedFarOutside
// each slot read from 820 on is even, so its points all lie far above the area instead of
// alternating.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimePlot,
    testing::Values(TimeCase{"Standard", Wave, StandardTimePlot, 1, 0, 409,
                             "Start Time: 0us Time Domain Window: 5000 us"},
                    TimeCase{"Compressed", Wave, CompressedTimePlot, 1, 0, 409,
                             "Start Time: 0us Time Domain Window: 50000 us"},
                    TimeCase{"Zoom40DrawsPoints1To10", Wave, StandardTimePlot, 40, 0, 10,
                             "Start Time: 0us Time Domain Window: 125 us"},
                    TimeCase{"Zoom3Standard", Wave, StandardTimePlot, 3, 0, 136,
                             "Start Time: 0us Time Domain Window: 1667 us"},
                    TimeCase{"Zoom3Compressed", Wave, CompressedTimePlot, 3, 0, 136,
                             "Start Time: 0us Time Domain Window: 16667 us"},
                    TimeCase{"Start4000Standard", Wave, StandardTimePlot, 1, 4000, 96,
                             "Start Time: 166667us Time Domain Window: 5000 us"},
                    TimeCase{"Start4000CompressedSamples4010To4090", Wave, CompressedTimePlot, 1,
                             4000, 9, "Start Time: 166667us Time Domain Window: 50000 us"},
                    TimeCase{"AllZeroOnTheZeroLine", [](int) { return 0.0; }, StandardTimePlot, 1,
                             0, 409, "Start Time: 0us Time Domain Window: 5000 us"},
                    TimeCase{"ZerosThenFarOutsideCrossTheWindow", ZeroThenFarOutside,
                             StandardTimePlot, 2, 819, 204,
                             "Start Time: 34125us Time Domain Window: 2500 us"},
                    TimeCase{"CompressedFarOutside", ZeroThenFarOutside, CompressedTimePlot, 1, 810,
                             328, "Start Time: 33750us Time Domain Window: 50000 us"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartedForm, TimePlotOfZeroesThenFarSamplesShowsTheirLinesAcrossTheWholeArea) {
  SignalArray samples{};
  for (int k = 1; k < static_cast<int>(samples.size()); ++k) samples[k] = ZeroThenFarOutside(k);
  analysis::KeepAsRecorded(samples, RecordedSamples, TimeAmp);
  TimeZoom = 2;
  form_->TimeBar.SetPosition(819);
  DrawTimePlot();
  // With a full scale of 1.0 the points lie by turns far above and far below the client area,
  // two columns apart: the segment between two covers the column between them from the top row
  // to the bottom row, and only that.
  const TCanvas& c = form_->Canvas();
  // Start 819 makes point 1 slot 820, far above at x 17, and point 2 slot 821, far below at x 19,
  // so their segment crosses the area in column 18. Point 204 at x 423 ends the last segment,
  // which crosses in column 422.
  for (int column = 18; column <= 422; column += 2) {
    EXPECT_EQ(c.Pixel(column, 0), clBlack) << column;
    EXPECT_EQ(c.Pixel(column, form_->ClientHeight() - 1), clBlack) << column;
    EXPECT_NE(c.Pixel(column + 1, 0), clBlack) << column + 1;
  }
}

TEST_F(TestModuleForm, RedrawsAfterTheTransformShowTheRecordedSamples) {
  Start();
  form_->Edit2.SetText("90");
  form_->Edit1.SetText("1000");
  form_->CheckBox1.SetChecked(true);
  form_->Button3.Click();
  const double timeAmp = TimeAmp;
  // Guards the comparisons below: without a recorded signal they would only compare flat lines.
  ASSERT_GT(timeAmp, 0.0);
  // Rows 190 to 540 hold the frame and the caption. The copy is detached from the canvas, so later
  // redraws leave it unchanged.
  const QImage recorded = form_->Canvas().Image().copy(0, 190, form_->ClientWidth(), 351);

  const auto strip = [this] {
    return form_->Canvas().Image().copy(0, 190, form_->ClientWidth(), 351);
  };
  form_->Refresh();
  EXPECT_EQ(strip(), recorded);
  EXPECT_EQ(TimeAmp, timeAmp);
  form_->TimeBar.SetPosition(100);
  // The picture has to change here, which proves that moving the bar redraws the plot and gives
  // the return to 0 its meaning.
  EXPECT_NE(strip(), recorded);
  form_->TimeBar.SetPosition(0);
  EXPECT_EQ(strip(), recorded);
  form_->Button10.Click();
  form_->Button11.Click();
  // Only the state after both clicks is checked: together they must leave the plot and its full
  // scale as they were.
  EXPECT_EQ(strip(), recorded);
  EXPECT_EQ(TimeAmp, timeAmp);

  // The comparisons above only show that the strip stays the same. This one ties it to the rules,
  // for standard mode, zoom 1 and start 0.
  const QImage expected = ExpectedPicture(form_->ClientWidth(), form_->ClientHeight(),
                                          ExpectedPoints(RecordedSamples, false, 1, 0),
                                          "Start Time: 0us Time Domain Window: 5000 us");
  EXPECT_EQ(strip(), expected.copy(0, 190, form_->ClientWidth(), 351));
}

}  // namespace
