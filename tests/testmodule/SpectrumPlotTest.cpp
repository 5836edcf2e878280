// The spectrum plot on the canvas: bars, the measured bin's marker and readout, the distortion
// ticks and lines, labels and axis ticks, pixel by pixel at the places the drawing rules give,
// and a whole recorded scene against an expectation worked out here from Spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/LevelAnalysis.h"
#include "simulator/SimulatorControl.h"
#include "testmodule/Analysis.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Settings.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

namespace {

using platform::TTextJournalEntry;

using case_names::PrintTo;

constexpr int Y0 = 40;
constexpr int BoxBottom = 140;  // the 0 dB SPL line
constexpr double Floor = -94.0;
// BinBar's position that lies outside the plot at zoom 1 from bin 0.
constexpr int HiddenBin = 4096;

// round(q / 10) with halves to even, in integers: the spectrum's column rule worked out anew.
std::int64_t TenthHalfEven(std::int64_t q) {
  std::int64_t whole = q >= 0 ? q / 10 : -((-q + 9) / 10);
  const std::int64_t rest = q - 10 * whole;
  if (rest > 5 || (rest == 5 && whole % 2 != 0)) ++whole;
  return whole;
}

// The client column of a bin, or empty where it is not drawn.
std::optional<int> ColumnOf(int bin, int startBin, int zoom) {
  const std::int64_t x = TenthHalfEven(std::int64_t{bin - startBin} * zoom) + 10;
  if (x <= 8 || x >= 420) return std::nullopt;
  return static_cast<int>(5 + x);
}

std::vector<TTextJournalEntry> TextsAtRow(const TCanvas& canvas, int row) {
  std::vector<TTextJournalEntry> texts;
  for (const TTextJournalEntry& entry : canvas.TextJournal())
    if (entry.y == row) texts.push_back(entry);
  return texts;
}

class SpectrumPlot : public StartedForm {
 protected:
  TCanvas& Canvas() { return form_->Canvas(); }
  TColor At(int x, int y) { return Canvas().Pixel(x, y); }
  // Every bin at the floor but those given, the measured bin where it is asked for.
  void SetSpectrum(const std::vector<std::pair<int, double>>& bins, double rest = Floor) {
    Spectrum.fill(rest);
    for (const auto& [bin, level] : bins) Spectrum[static_cast<std::size_t>(bin)] = level;
  }
  void Show(int measuredBin = HiddenBin, int startBin = 0, std::int32_t zoom = 1) {
    form_->BinBar.SetPosition(measuredBin);
    form_->StartBar.SetPosition(startBin);
    SpecZoom = zoom;
    DisplayMode = DisplayedResult::Recording;
    form_->Refresh();
  }
  // The first row of a column, from the top, with `colour`; 141 if none.
  int FirstRowWith(int column, TColor colour) {
    for (int row = 0; row <= BoxBottom; ++row)
      if (At(column, row) == colour) return row;
    return BoxBottom + 1;
  }
};

TEST_F(SpectrumPlot, AtZoomOneFromBinZeroBarsFillColumns15To424) {
  SetSpectrum({}, 50.9);
  Show();
  for (int column = 15; column <= 424; ++column) {
    EXPECT_EQ(At(column, Y0 + 51), clBlue) << column;
    EXPECT_EQ(At(column, Y0 + 50), clRed) << column << ": the grid line above the bars";
  }
  // Bins 4095 and 4096 fall on x = 420 and are not drawn; nothing stands left of bin 0.
  EXPECT_EQ(At(425, Y0 + 51), clBtnFace);
  EXPECT_EQ(At(14, Y0 + 51), clBtnFace);
}

struct BarCase {
  const char* name;
  double level;
  int topRow;
};

class BarHeights : public SpectrumPlot, public testing::WithParamInterface<BarCase> {};

// At zoom 10 from bin 2000, bin 2030 stands alone in column 45, with no axis tick.
TEST_P(BarHeights, RunFromTheZeroLineUpToOneShortOfTheirTop) {
  SetSpectrum({{2030, GetParam().level}});
  Show(HiddenBin, 2000, 10);
  const int top = GetParam().topRow;
  for (int row = top; row <= BoxBottom; ++row) EXPECT_EQ(At(45, row), clBlue) << row;
  if (top > 0) {
    EXPECT_NE(At(45, top - 1), clBlue);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarHeights,
    testing::Values(BarCase{"Zero", 0.0, BoxBottom}, BarCase{"Below2", 1.99, BoxBottom},
                    BarCase{"Floor", Floor, BoxBottom}, BarCase{"Two", 2.0, BoxBottom - 1},
                    BarCase{"FiftyPointNine", 50.9, Y0 + 51}, BarCase{"Hundred", 100.0, Y0 + 1},
                    BarCase{"AboveTheBoxJustShortOfYMinus30", 130.0, Y0 - 29},
                    BarCase{"SeveralHundredDbToTheTop", 600.0, 0},
                    BarCase{"HugeToTheTop", 1e300, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RowRun {
  int fromRow, toRow;
  TColor colour;
};

struct MarkerCase {
  const char* name;
  std::int32_t zoom;
  int startBin, measuredBin;
  std::vector<std::pair<int, double>> bins;
  int column;
  std::vector<RowRun> runs;
};

class MeasuredBin : public SpectrumPlot, public testing::WithParamInterface<MarkerCase> {};

TEST_P(MeasuredBin, HasAGreenMarkerAndARedBarThatLaterBarsDrawOver) {
  const MarkerCase& c = GetParam();
  SetSpectrum(c.bins);
  Show(c.measuredBin, c.startBin, c.zoom);
  for (const RowRun& run : c.runs)
    for (int row = run.fromRow; row <= run.toRow; ++row)
      EXPECT_EQ(At(c.column, row), run.colour) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasuredBin,
    testing::Values(
        // Alone in its column at zoom 10: the marker above the red bar.
        MarkerCase{"Alone",
                   10,
                   2000,
                   2030,
                   {{2030, 40.0}},
                   45,
                   {{Y0 + 1, Y0 + 60, clGreen}, {Y0 + 61, BoxBottom, clRed}}},
        // A later, higher blue bar in the column covers the red bar and part of the marker.
        MarkerCase{"LaterHigherBarCoversTheMarker",
                   1,
                   0,
                   2030,
                   {{2030, 40.0}, {2033, 70.0}},
                   218,
                   {{Y0 + 1, Y0 + 30, clGreen}, {Y0 + 31, BoxBottom, clBlue}}},
        // The marker covers an earlier, higher bar; the floor bar of bin 2034 the red bar's foot.
        MarkerCase{"MarkerCoversEarlierBars",
                   1,
                   0,
                   2033,
                   {{2030, 70.0}, {2033, 40.0}},
                   218,
                   {{Y0 + 1, Y0 + 60, clGreen},
                    {Y0 + 61, BoxBottom - 1, clRed},
                    {BoxBottom, BoxBottom, clBlue}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpectrumPlot, AMeasuredBinOutOfViewHasNoMarkerButItsReadout) {
  SetSpectrum({{500, 72.6}}, 50.9);
  Show(500, 1000);
  // Bins 1000 to 4096 fill columns 15 to 325, all blue up to row 91.
  for (int column = 15; column <= 325; ++column) {
    EXPECT_EQ(FirstRowWith(column, clBlue), Y0 + 51) << column;
    EXPECT_EQ(FirstRowWith(column, clGreen), BoxBottom + 1) << column;
  }
  EXPECT_EQ(TextsAtRow(Canvas(), form_->BinBar.Top()),
            (std::vector<TTextJournalEntry>{{435, 168, "1465 Hz 73 dB SPL"}}));
}

TEST_F(SpectrumPlot, TextsStandWhereTheRulesPutThem) {
  SetSpectrum({{341, 85.314}});
  form_->Edit1.SetText("1000");
  form_->CheckBox1.SetChecked(true);
  Show(341);
  const SpectralMaximum maximum = ReadSpectralMaximum();
  const std::optional<DistortionAnalysis> distortion = ReadDistortion({});
  ASSERT_TRUE(distortion.has_value());
  const std::vector<TTextJournalEntry> expected = {
      {15, 25, maximum.Line}, {15, 5, distortion->Line}, {440, 32, "100dB"},
      {440, 52, "80 "},       {440, 72, "60 SPL"},       {440, 92, "40 "},
      {440, 112, "20 "},      {440, 132, "0 "},          {450, 148, "KHz"}};
  const std::vector<TTextJournalEntry>& journal = Canvas().TextJournal();
  // The readouts, level labels and "KHz" in this order, after the time plot's caption.
  std::vector<TTextJournalEntry> plotTexts;
  for (const TTextJournalEntry& entry : journal)
    if (entry.y < 150 && !(entry.y == 148 && entry.text != "KHz")) plotTexts.push_back(entry);
  EXPECT_EQ(plotTexts, expected);
  EXPECT_EQ(journal.back(), (TTextJournalEntry{435, 168, "999 Hz 85 dB SPL"}));
  EXPECT_EQ(maximum.Line.substr(0, 19), "Max. Freq: 999.02Hz");
}

TEST_F(SpectrumPlot, ShowsTheTenNavigationControls) {
  TControl* const controls[] = {
      &form_->StartBar, &form_->BinBar,   &form_->Label13,  &form_->Label14, &form_->Button8,
      &form_->Button9,  &form_->Button10, &form_->Button11, &form_->Label15, &form_->TimeBar};
  for (TControl* control : controls) EXPECT_FALSE(control->Visible());
  SetSpectrum({});
  Show();
  for (TControl* control : controls) EXPECT_TRUE(control->Visible());
}

// --- Distortion ticks ----------------------------------------------------------------------------

struct TickCase {
  const char* name;
  bool checked;
  std::int16_t mode;
  std::int32_t zoom;
  int startBin;
};

class DistortionTicks : public SpectrumPlot, public testing::WithParamInterface<TickCase> {};

TEST_P(DistortionTicks, MarkEachBinTheAnalysisUsesUnzoomedFromBinZero) {
  const TickCase& c = GetParam();
  // The fundamental and some strong bins for TDC to find, far below the ticks' rows.
  SetSpectrum({{341, 80.0}, {700, 30.0}, {1500, 20.0}, {2222, 25.0}, {3000, 10.0}});
  DistortionMode = c.mode;
  form_->Edit1.SetText("1000");
  form_->CheckBox1.SetChecked(c.checked);
  Show(HiddenBin, c.startBin, c.zoom);

  std::vector<int> expectedColumns;
  std::optional<analysis::DistortionAnalysis> distortion;
  if (c.checked) {
    analysis::SignalArray sorted{};
    distortion = analysis::AnalyseDistortion(
        Spectrum, sorted, "1000",
        c.mode == HarmonicDistortion ? analysis::DistortionKind::Harmonic
                                     : analysis::DistortionKind::Total,
        BinWidth, [&](std::int32_t bin) {
          expectedColumns.push_back(5 + static_cast<int>(TenthHalfEven(bin)) + 10);
        });
    ASSERT_FALSE(expectedColumns.empty());
  }
  std::vector<int> whiteColumns;
  for (int column = 0; column < form_->ClientWidth(); ++column)
    if (At(column, Y0 + 1) == clWhite) whiteColumns.push_back(column);
  std::sort(expectedColumns.begin(), expectedColumns.end());
  expectedColumns.erase(std::unique(expectedColumns.begin(), expectedColumns.end()),
                        expectedColumns.end());
  EXPECT_EQ(whiteColumns, expectedColumns);
  for (const int column : expectedColumns) {
    EXPECT_EQ(At(column, Y0 + 2), clWhite);
    EXPECT_NE(At(column, Y0 + 3), clWhite);
  }
  const std::vector<TTextJournalEntry> lines = TextsAtRow(Canvas(), 5);
  const std::vector<TTextJournalEntry> expectedLines =
      distortion ? std::vector<TTextJournalEntry>{{15, 5, distortion->Line}}
                 : std::vector<TTextJournalEntry>{};
  EXPECT_EQ(lines, expectedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistortionTicks,
    testing::Values(TickCase{"Thd", true, HarmonicDistortion, 1, 0},
                    TickCase{"Tdc", true, TotalDistortion, 1, 0},
                    TickCase{"IgnoreZoomAndStart", true, HarmonicDistortion, 10, 300},
                    TickCase{"NoneWithoutAChannel", false, HarmonicDistortion, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Labels and axis ticks -----------------------------------------------------------------------

TEST_F(SpectrumPlot, LabelsAtZoomOneStandEvery500BinsReadingKiloHertz) {
  SetSpectrum({});
  Show();
  std::vector<TTextJournalEntry> labels;
  for (const TTextJournalEntry& entry : TextsAtRow(Canvas(), 148))
    if (entry.text != "KHz") labels.push_back(entry);
  EXPECT_EQ(labels, (std::vector<TTextJournalEntry>{{15, 148, "0.0"},
                                                    {65, 148, "1.5"},
                                                    {115, 148, "2.9"},
                                                    {165, 148, "4.4"},
                                                    {215, 148, "5.9"},
                                                    {265, 148, "7.3"},
                                                    {315, 148, "8.8"},
                                                    {365, 148, "10.3"},
                                                    {415, 148, "11.7"}}));
  // A tick to row 147 under each label, a minor one to row 143 every 50 bins, none between.
  for (int column = 15; column <= 424; ++column) {
    const bool label = (column - 15) % 50 == 0, minor = (column - 15) % 5 == 0;
    EXPECT_EQ(At(column, 143) == clBlack, minor) << column;
    EXPECT_EQ(At(column, 144) == clBlack, label) << column;
    EXPECT_EQ(At(column, 147) == clBlack, label) << column;
  }
}

class LabelIntervals : public SpectrumPlot,
                       public testing::WithParamInterface<std::pair<int, int>> {};

// The counter counts from bin 0 and restarts every round(500 / zoom) bins, so labels stay on
// the same bins while the plot is scrolled.
TEST_P(LabelIntervals, LabelBinsAreMultiplesOfTheInterval) {
  const auto [zoom, startBin] = GetParam();
  const int interval = static_cast<int>(std::nearbyint(500.0 / zoom));
  SetSpectrum({});
  Show(HiddenBin, startBin, zoom);
  std::vector<TTextJournalEntry> expected;
  for (int bin = 0; bin <= 4096; bin += interval)
    if (const std::optional<int> column = ColumnOf(bin, startBin, zoom)) {
      char text[16];
      std::snprintf(text, sizeof text, "%.1f", bin * 24000.0 / 8192 / 1000);
      expected.push_back({*column, 148, text});
    }
  std::vector<TTextJournalEntry> labels;
  for (const TTextJournalEntry& entry : TextsAtRow(Canvas(), 148))
    if (entry.text != "KHz") labels.push_back(entry);
  EXPECT_EQ(labels, expected);
  // Minor ticks where the counter is a multiple of 50.
  for (int bin = 0; bin <= 4096; ++bin) {
    const std::optional<int> column = ColumnOf(bin, startBin, zoom);
    if (column && bin % interval % 50 == 0) {
      EXPECT_EQ(At(*column, 143), clBlack) << bin;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zooms, LabelIntervals,
                         testing::Values(std::pair{1, 0}, std::pair{2, 0}, std::pair{4, 0},
                                         std::pair{5, 0}, std::pair{8, 0}, std::pair{10, 0},
                                         std::pair{16, 0}, std::pair{20, 0}, std::pair{32, 0},
                                         std::pair{40, 0}, std::pair{10, 300}, std::pair{8, 1234},
                                         std::pair{40, 4000}),
                         [](const auto& info) {
                           return "Zoom" + std::to_string(info.param.first) + "From" +
                                  std::to_string(info.param.second);
                         });

// --- A whole scene -------------------------------------------------------------------------------

// The top pixel of a column and its colour: bars rise from the zero line to one short of their
// top, the measured bin's marker to Y0 + 1, and axis ticks cover the zero line's pixel; each
// covers what was drawn before it.
struct ColumnTop {
  int row = BoxBottom + 1;
  TColor colour = clBtnFace;
};

std::vector<std::optional<ColumnTop>> ExpectedColumnTops(int width, int startBin, int zoom,
                                                         int measuredBin) {
  std::vector<std::optional<ColumnTop>> tops(static_cast<std::size_t>(width));
  const auto cover = [](std::optional<ColumnTop>& top, int row, TColor colour) {
    if (!top) top = ColumnTop{};
    if (row <= top->row) *top = {row, colour};
  };
  const int interval = static_cast<int>(std::nearbyint(500.0 / zoom));
  for (int bin = 0; bin <= 4096; ++bin) {
    const std::optional<int> column = ColumnOf(bin, startBin, zoom);
    if (!column) continue;
    std::optional<ColumnTop>& top = tops[static_cast<std::size_t>(*column)];
    if (bin == measuredBin) cover(top, Y0 + 1, clGreen);
    const double y = std::min(99.0, 100 - std::trunc(Spectrum[static_cast<std::size_t>(bin)]));
    cover(top, std::max(0, Y0 + static_cast<int>(y) + 1), bin == measuredBin ? clRed : clBlue);
    if (bin % interval % 50 == 0) cover(top, BoxBottom, clBlack);
  }
  return tops;
}

class RecordedScene : public TestModuleForm {
 protected:
  void SetUp() override {
    TestModuleForm::SetUp();
    Start();
    form_->Edit2.SetText("90");
    form_->Edit1.SetText("1000");
    form_->CheckBox1.SetChecked(true);
    form_->Button3.Click();
  }
  void ExpectColumnsAsTheSpectrumSays() {
    const TCanvas& canvas = form_->Canvas();
    const std::vector<std::optional<ColumnTop>> tops = ExpectedColumnTops(
        form_->ClientWidth(), form_->StartBar.Position(), SpecZoom, form_->BinBar.Position());
    for (int column = 14; column <= 425; ++column) {
      const std::optional<ColumnTop>& top = tops[static_cast<std::size_t>(column)];
      if (!top) {
        for (int row = Y0 + 1; row < BoxBottom; ++row) {
          EXPECT_NE(canvas.Pixel(column, row), clBlue) << column << ", " << row;
          EXPECT_NE(canvas.Pixel(column, row), clGreen) << column << ", " << row;
        }
        continue;
      }
      EXPECT_EQ(canvas.Pixel(column, top->row), top->colour) << "column " << column;
      for (int row = top->row; row < BoxBottom; ++row)
        EXPECT_NE(canvas.Pixel(column, row), clBtnFace) << column << ", " << row;
      if (top->row > 0) {
        EXPECT_NE(canvas.Pixel(column, top->row - 1), clBlue) << "column " << column;
        EXPECT_NE(canvas.Pixel(column, top->row - 1), clGreen) << "column " << column;
      }
    }
  }
};

TEST_F(RecordedScene, EveryColumnAtZoomOneTopsWhereItsBinsSay) {
  ExpectColumnsAsTheSpectrumSays();
  // The 90 dB tone at bin 341 tops column 49, about 90 dB up.
  const int top = Y0 + 100 - static_cast<int>(std::trunc(Spectrum[341])) + 1;
  EXPECT_EQ(form_->Canvas().Pixel(49, top), clBlue);
  EXPECT_NE(form_->Canvas().Pixel(49, top - 1), clBlue);
  EXPECT_NEAR(top, Y0 + 11, 1);
}

TEST_F(RecordedScene, EveryColumnAtZoomTenAfterADragTopsWhereItsBinsSay) {
  // From bin 200 to bin 400: the plot starts at 200, zoom 10, the measured bin 300.
  form_->FormMouseDown(35, 100);
  form_->FormMouseUp(55, 100);
  ASSERT_EQ(form_->StartBar.Position(), 200);
  ASSERT_EQ(SpecZoom, 10);
  ASSERT_EQ(form_->BinBar.Position(), 300);
  ExpectColumnsAsTheSpectrumSays();
  // Bin 341 now stands alone in column 5 + 141 + 10.
  EXPECT_EQ(form_->Canvas().Pixel(156, Y0 + 100 - static_cast<int>(std::trunc(Spectrum[341])) + 1),
            clBlue);
}

}  // namespace
