// Each plot drawn on a canvas of its own, with no window and no program state: what it draws
// comes from the value it is handed alone, and drawing changes no program state.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Sweep.h"
#include "platform/Canvas.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/display/SpectrumPlot.h"
#include "testmodule/display/SweepPlot.h"
#include "testmodule/display/TimePlot.h"

namespace {

const TFont Font{"System", 13, false, clBlack};
// Not the form's colour, so that a plot that took its colour elsewhere shows it.
constexpr TColor Background = clSilver;

class BareCanvas : public testing::Test {
 protected:
  void SetUp() override {
    // Nothing for a plot to read but its value: no window, every program variable zero.
    ResetProgramState();
    ASSERT_EQ(ZidodORE, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(DisplayMode, DisplayedResult::Nothing);
    EXPECT_EQ(TimeAmp, 0.0);
    EXPECT_EQ(MicSensitivity, 0.0);
  }
  TCanvas canvas_{480, 320, Font};
  TColor At(int x, int y) const { return canvas_.Pixel(x, y); }
};

TEST_F(BareCanvas, SpectrumPlotShowsItsLevelsViewReadoutsAndTicks) {
  analysis::SignalArray levels{};
  levels.fill(50.9);
  levels[2030] = 40.0;
  // At zoom 10 from bin 2000 bin b stands alone in column 5 + (b - 2000) + 10.
  PlotSpectrum(canvas_, {levels,
                         24000.0 / 8192,
                         "summary",
                         {341, 682},
                         "distortion",
                         {2000, 10, 2030},
                         100,
                         Background});

  EXPECT_EQ(At(470, 0), Background) << "the band is cleared across the canvas";
  EXPECT_EQ(At(470, 169), Background);
  EXPECT_EQ(At(470, 170), clWhite) << "below the band the canvas is untouched";
  // 50.9 dB: bars up to row 40 + 100 - 50 + 1, under the grid line of 50 dB.
  EXPECT_EQ(At(35, 91), clBlue);
  EXPECT_EQ(At(35, 90), clRed);
  // The measured bin: its red bar up to 40 dB, the green marker above it to the box's top.
  EXPECT_EQ(At(45, 101), clRed);
  EXPECT_EQ(At(45, 100), clGreen);
  EXPECT_EQ(At(45, 41), clGreen);
  // Ticks of the marked bins, unzoomed from bin 0: columns 5 + round(b / 10) + 10, rows 41 and 42.
  for (const int column : {49, 83}) {
    EXPECT_EQ(At(column, 41), clWhite) << column;
    EXPECT_EQ(At(column, 42), clWhite) << column;
  }
  EXPECT_NE(At(50, 41), clWhite);

  const std::vector<platform::TTextJournalEntry>& texts = canvas_.TextJournal();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], (platform::TTextJournalEntry{15, 25, "summary"}));
  EXPECT_EQ(texts[1], (platform::TTextJournalEntry{15, 5, "distortion"}));
  // Bin 2030 lies at 5947.27 Hz.
  EXPECT_EQ(texts.back(), (platform::TTextJournalEntry{435, 100, "5947 Hz 40 dB SPL"}));
}

TEST_F(BareCanvas, TimePlotShowsItsSamplesScaledByTheGivenPeakFromTheViewsStart) {
  analysis::SignalArray samples{};
  samples[580] = 5000.0;
  // Offset round(5000 / 819) = 6: every other sample lies on the zero line, row 240; the peak's
  // sample at 50 - round(4994 * 50 / 5000) = 0 rows below the frame's top. From sample 480 it is
  // point 100, in column 5 + 100 + 10.
  DrawTimePlot(canvas_, {samples, 5000.0, 48000.0, {480, 1, false}, Background});

  EXPECT_EQ(At(470, 189), clWhite) << "above the lower area the canvas is untouched";
  EXPECT_EQ(At(470, 190), Background);
  EXPECT_EQ(At(470, 319), Background);
  EXPECT_EQ(At(15, 240), clBlack);
  EXPECT_EQ(At(100, 240), clBlack);
  EXPECT_EQ(At(115, 190), clBlack);
  EXPECT_EQ(At(115, 200), clBlack);
  EXPECT_EQ(At(116, 239), clBlack);
  EXPECT_EQ(At(423, 240), clBlack);
  EXPECT_EQ(At(424, 240), clRed) << "the last point, at 424, is where the line stops";
  EXPECT_EQ(At(10, 290), clRed);
  EXPECT_EQ(canvas_.TextJournal(),
            (std::vector<platform::TTextJournalEntry>{
                {25, 295, "Start Time: 10000us Time Domain Window: 5000 us"}}));
}

TEST_F(BareCanvas, SweepPlotShowsItsResultsOnItsScaleAndBinWidth) {
  analysis::SweepResultTable results{};
  for (analysis::SweepEntry& entry : results) entry = {analysis::EmptyEntryFrequency, 0.0};
  results[1] = {250.0, 70.0};
  results[2] = {500.0, 50.0};
  results[3] = {1000.0, 90.0};
  // With 5 Hz bins: 1000 / 10 / 5 = 20 pixels per kHz from column 15; on 100 dB, 1.8 rows per dB
  // up from row 200.
  DrawSweepPlot(canvas_, {results, 5.0, 100.0, Background});

  EXPECT_EQ(At(25, 110), clBlue);
  EXPECT_EQ(At(25, 198), clBlue);
  EXPECT_EQ(At(35, 38), clBlue);
  EXPECT_EQ(At(35, 198), clBlue);
  EXPECT_EQ(At(10, 20), clRed);
  EXPECT_EQ(At(429, 110), clRed);
  EXPECT_EQ(At(470, 300), clWhite) << "the plot erases nothing";
  EXPECT_EQ(canvas_.TextJournal(), (std::vector<platform::TTextJournalEntry>{
                                       {15, 5, "Max:   Spec.Amp: 100.00dB   Vert.Div:   10.00dB"},
                                       {10, 208, "0"},
                                       {110, 208, "5"},
                                       {210, 208, "10"},
                                       {195, 225, "Frequency (kHz)"}}));
}

}  // namespace
