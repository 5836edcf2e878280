// The sweep's result plot: its geometry as pure functions, and what it draws on the canvas for
// full, stopped, failed and silent sweeps in both scales.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Sweep.h"
#include "platform/Canvas.h"
#include "testmodule/Plots.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Settings.h"
#include "testmodule/Sweep.h"
#include "testmodule/display/SweepPlot.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

namespace {

using analysis::SweepEntry;
using analysis::SweepResultTable;
using case_names::PrintTo;

// Checks the sweep plot at two levels. The geometry tests call the pure functions that turn
// frequencies and levels into pixels, pick the full scale, and write the header. The canvas tests
// put a made-up result table into the program's global state, draw it, and read back single pixels
// and the recorded texts. Both build their tables with the same helper and take x positions from
// the same scale, so the pixel checks lean on the geometry tests having pinned those positions to
// plain numbers first.
constexpr double XScale = 100 / (24000.0 / 8192);

// Results as a sweep leaves them: entry s holds step s's frequency and levels[s - 1] (none: the
// step's recording failed); entries after the last level are empty but keep `earlierLevel`.
SweepResultTable SweptResults(const std::vector<std::optional<double>>& levels,
                              double earlierLevel = 0.0) {
  // Entry 0 keeps the zeros of this initialisation, since both loops below start at 1.
  SweepResultTable results{};
  for (std::size_t i = 1; i < results.size(); ++i)
    results[i] = {analysis::EmptyEntryFrequency, earlierLevel};
  // Runs after the filling loop because it overwrites the first entries. `levels` must hold fewer
  // values than the table has entries, or this writes past its end.
  for (std::size_t s = 1; s <= levels.size(); ++s)
    results[s] = {analysis::SweepFrequency(static_cast<std::int32_t>(s)), levels[s - 1]};
  return results;
}

std::int64_t XOf(double frequency) { return SweepPlotX(frequency, XScale); }

// --- Geometry ------------------------------------------------------------------------------------

TEST(SweepPlotGeometry, FrequenciesAtOnePixelPerTenBinsFrom15) {
  EXPECT_DOUBLE_EQ(SweepPlotXScale(24000.0 / 8192), 34.133333333333333);
  EXPECT_EQ(XOf(0), 15);
  EXPECT_EQ(XOf(250), 24);
  // 1000 Hz times 34.133 is 34133 thousandths of a pixel, so 34 after rounding, and the left
  // margin of 15 makes 49. 250 Hz gives 8.53, which rounds up to 9 and lands on 24.
  EXPECT_EQ(XOf(1000), 49);
  EXPECT_EQ(XOf(5000), 186);
  EXPECT_EQ(XOf(10000), 356);
}

struct LevelCase {
  const char* name;
  double level;
  double fullScale;
  // Empty where the level and scale give no point at all, as opposed to a point outside the frame.
  std::optional<std::int64_t> y;
};

class SweepPlotLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(SweepPlotLevels, TruncatedToWholeDbAndScaledToTheFrame) {
  EXPECT_EQ(SweepPlotY(GetParam().level, GetParam().fullScale), GetParam().y);
}

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// The expected rows follow y = 200 - round(trunc(level) * 180 / fullScale). For 83.5 of 100 that
// is 83 * 1.8 = 149.4, so 51; for 89.8 of 89.8 it is 89 * 180 / 89.8 = 178.4, so 22, two rows
// below the top line. The two half-pixel cases give 2.5 and 4.5, which go to 2 and 4; rounding
// halves away from zero would give 197 and 195 instead.
INSTANTIATE_TEST_SUITE_P(
    Levels, SweepPlotLevels,
    testing::Values(
        LevelCase{"FullScaleOnTheTopLine", 100, 100, 20}, LevelCase{"ZeroOnTheBottom", 0, 100, 200},
        LevelCase{"TruncatedBeforeScaling", 83.5, 100, 51},
        LevelCase{"NegativeTruncatedTowardZero", -0.7, 100, 200},
        LevelCase{"BelowTheFrameNotClipped", -10, 100, 218},
        LevelCase{"AboveTheFrameNotClipped", 120, 100, -16},
        LevelCase{"NormalizedWholeMaximumTouchesTheTop", 90, 90, 20},
        LevelCase{"NormalizedFractionalMaximumLiesBelowIt", 89.8, 89.8, 22},
        LevelCase{"HalfAPixelToEvenDown", 1, 72, 198}, LevelCase{"HalfAPixelToEvenUp", 1, 40, 196},
        LevelCase{"FarBelowTakenAtTheCanvasLimit", -94, 1e-300, 200 + TCanvas::LineCoordinateLimit},
        LevelCase{"NoScaleNoPoint", 50, 0, std::nullopt},
        LevelCase{"NegativeScaleNoPoint", 50, -1, std::nullopt},
        LevelCase{"NotANumberNoPoint", NotANumber, 100, std::nullopt}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST(SweepPlotGeometry, AbsoluteFullScaleIsFixed) {
  EXPECT_EQ(SweepFullScale(SweptResults({50, 120, 60}), AbsoluteResultScale), 100.0);
  EXPECT_EQ(SweepFullScale(SweptResults({}), AbsoluteResultScale), 100.0);
}

TEST(SweepPlotGeometry, NormalizedFullScaleIsTheLargestReadingFromEntry2On) {
  // Entry 1 is not scanned; empty entries are, with the level an earlier sweep left there.
  EXPECT_EQ(SweepFullScale(SweptResults({99, 70, 71}), NormalizedResultScale), 71.0);
  // The three readings are the same as above, but the empty entries from 4 on now hold 85, which
  // beats 71.
  EXPECT_EQ(SweepFullScale(SweptResults({99, 70, 71}, 85), NormalizedResultScale), 85.0);
  // A step without a reading is skipped, in the sweep's entries and in the empty ones.
  SweepResultTable results = SweptResults({50, std::nullopt, 60});
  results[200] = {analysis::EmptyEntryFrequency, std::nullopt};
  EXPECT_EQ(SweepFullScale(results, NormalizedResultScale), 60.0);
  // No reading above 0: no scale.
  EXPECT_EQ(SweepFullScale(SweptResults({80, -94, 0, -3}), NormalizedResultScale), 0.0);
}

// The division is a tenth of the full scale, matching the ten intervals between the grid lines.
TEST(SweepPlotGeometry, HeaderWithBothNumbersRightAlignedInSeven) {
  EXPECT_EQ(SweepPlotHeader(100), "Max:   Spec.Amp: 100.00dB   Vert.Div:   10.00dB");
  EXPECT_EQ(SweepPlotHeader(95), "Max:   Spec.Amp:  95.00dB   Vert.Div:    9.50dB");
  EXPECT_EQ(SweepPlotHeader(0), "Max:   Spec.Amp:   0.00dB   Vert.Div:    0.00dB");
}

TEST(SweepPlotGeometry, PointsFromEntry2OnSkippingEmptyEntriesAndStepsWithoutAReading) {
  // Entry 100 stands far behind a run of empty entries, so a scan that ended at the first empty
  // one would lose its point at 5000 Hz. The empty entries hold level 0, so only their frequency
  // marks them as empty.
  SweepResultTable results = SweptResults({10, 100, std::nullopt, 50});
  results[100] = {5000, 0};
  EXPECT_EQ(SweepPlotPoints(results, XScale, 100),
            (std::vector<SweepPlotPoint>{{XOf(500), 20}, {XOf(1000), 110}, {XOf(5000), 200}}));
  EXPECT_TRUE(SweepPlotPoints(results, XScale, 0).empty());
}

// --- On the canvas -------------------------------------------------------------------------------

class SweepPlotDrawing : public StartedForm {
 protected:
  // As the sweep's end draws it.
  void Draw(const SweepResultTable& results, double resultPlotScale) {
    SweepResults = results;
    ResultPlotScale = resultPlotScale;
    // Clearing also sets DisplayMode to Nothing, so the mode has to be set after it.
    ClearClientArea();
    DisplayMode = DisplayedResult::SweepResult;
    DrawSweepPlot();
  }
  TColor At(int x, int y) { return form_->Canvas().Pixel(x, y); }
  // The blue pixels of the client area in columns from `fromX` on.
  int BluePixels(int fromX = 0) {
    int count = 0;
    const QImage& image = form_->Canvas().Image();
    for (int y = 0; y < image.height(); ++y)
      for (int x = fromX; x < image.width(); ++x) count += At(x, y) == clBlue;
    return count;
  }
  // The header is the first text of a drawing. The journal has to start afresh with each repaint
  // for this to return the current header and not an older one.
  std::string Header() {
    const auto& texts = form_->Canvas().TextJournal();
    return texts.empty() ? std::string() : texts.front().text;
  }
  // Frame, grid, ticks and texts as every plot has them.
  void ExpectFrameAxisAndTexts(double fullScale) {
    // Compares the whole journal, so a stray or left-over text fails too. Only the header depends
    // on `fullScale`.
    EXPECT_EQ(form_->Canvas().TextJournal(),
              (std::vector<platform::TTextJournalEntry>{{15, 5, SweepPlotHeader(fullScale)},
                                                        {10, 208, "0"},
                                                        {181, 208, "5"},
                                                        {351, 208, "10"},
                                                        {195, 225, "Frequency (kHz)"}}));
    for (const int y : {20, 110, 199}) {
      EXPECT_EQ(At(10, y), clRed) << "left line at " << y;
      EXPECT_EQ(At(430, y), clRed) << "right line at " << y;
    }
    // Eleven lines, 18 rows apart, cover the 180 rows from 20 to 200.
    for (int k = 0; k <= 10; ++k) {
      EXPECT_EQ(At(16, 20 + 18 * k), clRed) << "grid line " << k;
      EXPECT_EQ(At(429, 20 + 18 * k), clRed) << "grid line " << k;
    }
    EXPECT_EQ(At(12, 38), clBtnFace) << "the grid starts at 15, right of the frame";
    EXPECT_EQ(At(430, 200), clBtnFace) << "lines stop one pixel short of their end";
    // Column 11 lies left of the grid's start, so red here can only come from the frame's bottom
    // line.
    EXPECT_EQ(At(11, 200), clRed);
    // Minor ticks down to 203, major ones down to 207.
    EXPECT_EQ(At(83, 203), clBlack);
    // Column 83 is 2000 Hz: 68.27 rounds to 68, plus 15.
    EXPECT_NE(At(83, 204), clBlack);
    EXPECT_EQ(At(186, 207), clBlack);
    EXPECT_EQ(At(356, 201), clBlack);
  }
};

TEST_F(SweepPlotDrawing, AbsoluteAfterAFullSweep) {
  Draw(SweptResults({70, 100, 0, 83.5, 50, 50, 50, 50, 50, 50, 50}), AbsoluteResultScale);

  EXPECT_EQ(Header(), "Max:   Spec.Amp: 100.00dB   Vert.Div:   10.00dB");
  ExpectFrameAxisAndTexts(100);
  // 100 dB on the top line, with its drop line down to the foot.
  EXPECT_EQ(At(XOf(500), 20), clBlue);
  EXPECT_NE(At(XOf(500), 19), clBlue);
  EXPECT_EQ(At(XOf(500), 198), clBlue);
  EXPECT_NE(At(XOf(500), 199), clBlue) << "a drop line stops short of its foot";
  // 0 dB on the bottom line.
  EXPECT_EQ(At(XOf(750), 200), clBlue);
  // 83.5 dB truncated to 83, at y = 200 - round(149.4).
  EXPECT_EQ(At(XOf(1000), 51), clBlue);
  EXPECT_NE(At(XOf(1000), 50), clBlue);
  // The line starts at the 250 Hz foot; entry 1 is no point of its own.
  EXPECT_EQ(At(XOf(250), 199), clBlue);
  // Entry 1 holds 70 dB; as a point it would stand at row 74 and its drop line would cross row
  // 150.
  EXPECT_NE(At(XOf(250), 150), clBlue);
  // Drop lines at 1000 and 10000 Hz.
  EXPECT_EQ(At(XOf(10000), 150), clBlue);
  EXPECT_EQ(At(XOf(10000), 198), clBlue);
  EXPECT_EQ(BluePixels(XOf(10000) + 1), 0) << "the line ends at the last point";
}

TEST_F(SweepPlotDrawing, NormalizedTheLargestLevelTouchesTheTopLine) {
  // The 99 dB in entry 1 must not set the scale: with it, the 90 dB at 6000 Hz would fall to row
  // 36.
  Draw(SweptResults({99, 45, 60, 70, 80, 85, 88, 89, 90, 75, 50}), NormalizedResultScale);
  EXPECT_EQ(Header(), "Max:   Spec.Amp:  90.00dB   Vert.Div:    9.00dB");
  ExpectFrameAxisAndTexts(90);
  EXPECT_EQ(At(XOf(6000), 20), clBlue);
  EXPECT_NE(At(XOf(6000), 19), clBlue);
  // 45 dB is half the scale: y = 200 - 90, with its drop line.
  EXPECT_EQ(At(XOf(500), 110), clBlue);
  EXPECT_EQ(At(XOf(500), 198), clBlue);
}

TEST_F(SweepPlotDrawing, AfterASweepStoppedAfterStep1NoPointIsDrawn) {
  Draw(SweptResults({80}), AbsoluteResultScale);
  ExpectFrameAxisAndTexts(100);
  EXPECT_EQ(BluePixels(), 0) << "the pen only moves to the 250 Hz foot";
}

TEST_F(SweepPlotDrawing, AfterASweepStoppedAfterStep4TheEarlierSweepsLevelsSetTheScale) {
  SweepResultTable results = SweptResults({70, 70, 70, 70, 70, 70, 70, 70, 95, 70, 70});
  // Only the frequencies are emptied; the levels stay, among them the 95 dB in entry 9 that sets
  // the scale. Without it the 70 dB points would lie on the top line.
  for (std::size_t i = 5; i <= 11; ++i) results[i].Frequency = analysis::EmptyEntryFrequency;
  Draw(results, NormalizedResultScale);
  EXPECT_EQ(Header(), "Max:   Spec.Amp:  95.00dB   Vert.Div:    9.50dB");
  // Points for entries 2 to 4 only: 70 dB at y = 200 - round(132.6).
  for (const double f : {500.0, 750.0, 1000.0}) EXPECT_EQ(At(XOf(f), 67), clBlue) << f;
  EXPECT_EQ(BluePixels(XOf(1000) + 1), 0);
}

TEST_F(SweepPlotDrawing, AStepWithoutAReadingHasNoPointAndTheLineGoesOnToTheNext) {
  Draw(SweptResults({60, 60, std::nullopt, 60}), AbsoluteResultScale);
  // 60 dB at y = 92 on both sides; between them the line runs straight over 750 Hz.
  EXPECT_EQ(At(XOf(500), 150), clBlue);
  EXPECT_EQ(At(XOf(1000), 150), clBlue);
  EXPECT_EQ(At(XOf(750), 92), clBlue);
  // Row 150 lies well below the line at 92, so blue here could only be a drop line.
  EXPECT_NE(At(XOf(750), 150), clBlue) << "no drop line where there is no reading";
}

TEST_F(SweepPlotDrawing, NormalizedWithoutALevelAbove0DrawsTheFrameAndNoPoints) {
  // The 80 dB in entry 1 does not count, and no later level exceeds 0, so the full scale is 0 and
  // no level gets a y.
  Draw(SweptResults({80, -94, -94, 0, -12.5, -94, -94, -94, -94, -94, -94}), NormalizedResultScale);
  EXPECT_EQ(Header(), "Max:   Spec.Amp:   0.00dB   Vert.Div:    0.00dB");
  ExpectFrameAxisAndTexts(0);
  EXPECT_EQ(BluePixels(), 0);
}

TEST_F(SweepPlotDrawing, HidesTheNavigationControlsAndErasesNothingItself) {
  // Shown first, so that finding them hidden afterwards proves that the drawing hid them.
  for (TControl* control : std::initializer_list<TControl*>{
           &form_->StartBar, &form_->BinBar, &form_->Label13, &form_->Label14, &form_->Button8,
           &form_->Button9, &form_->Button10, &form_->Button11, &form_->Label15, &form_->TimeBar}) {
    control->Show();
  }
  TCanvas& canvas = form_->Canvas();
  canvas.Pen.color = clGreen;
  canvas.MoveTo(500, 300);
  // A line leaves out its end pixel, so this paints the single pixel (500, 300), outside the
  // plot's frame, as a trace that any erasing would remove.
  canvas.LineTo(501, 300);
  SweepResults = SweptResults({70, 70});
  DrawSweepPlot();
  EXPECT_EQ(At(500, 300), clGreen);
  for (const TControl* control : std::initializer_list<const TControl*>{
           &form_->StartBar, &form_->BinBar, &form_->Label13, &form_->Label14, &form_->Button8,
           &form_->Button9, &form_->Button10, &form_->Button11, &form_->Label15, &form_->TimeBar}) {
    EXPECT_FALSE(control->Visible());
  }
}

TEST_F(SweepPlotDrawing, EveryRepaintInMode2DrawsThePlotAgainWithTheScaleThenChosen) {
  Draw(SweptResults({70, 60, 80, 50}), NormalizedResultScale);
  // A deep copy keeps the pixels of this moment for the comparison after the repaint.
  const QImage drawn = form_->Canvas().Image().copy();
  form_->Refresh();
  EXPECT_EQ(form_->Canvas().Image(), drawn);
  EXPECT_EQ(Header(), SweepPlotHeader(80));

  form_->Absolute2.Click();
  form_->Refresh();
  EXPECT_EQ(Header(), SweepPlotHeader(100));
  // On the normalized scale the same 80 dB stood on the top line at 20.
  EXPECT_EQ(At(XOf(750), 56), clBlue) << "80 dB at y = 200 - 144";
  EXPECT_NE(At(XOf(750), 55), clBlue);
  EXPECT_EQ(DisplayMode, DisplayedResult::SweepResult);
}

TEST_F(SweepPlotDrawing, ClearingTheClientAreaFillsItWithTheFormsColour) {
  Draw(SweptResults({70, 70}), AbsoluteResultScale);
  ClearClientArea();
  // Before the clearing this pixel was blue: 70 dB stands at row 74, and its drop line runs down
  // through row 100. The next one was part of the red left line.
  EXPECT_EQ(At(XOf(500), 100), clBtnFace);
  EXPECT_EQ(At(10, 100), clBtnFace);
  EXPECT_EQ(At(564, 540), clBtnFace);
  EXPECT_EQ(DisplayMode, DisplayedResult::Nothing);
}

}  // namespace
