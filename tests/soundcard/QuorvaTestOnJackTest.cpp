// QuorvaTest as built, in a real window on a virtual display of its own, started as a user starts
// it on the sound card (in bin/soundcard, with the library path there) on the JACK loopback of
// scripts/with-jack.sh: a tone typed in, switched on and recorded is drawn in the spectrum plot
// where the plot puts the loop's level, read from the window's pixels.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "analysis/Constants.h"
#include "platform/Graphics.h"
#include "testmodule/display/PlotGeometry.h"
#include "tests/programs/ProgramWindows.h"
#include "tests/soundcard/JackLoop.h"

namespace {

using namespace programs;

// A client point within a control at (left, top) of panel1 at 8, 344: Edit1 (channel 1's
// frequency) at 48, 32, Edit2 (its intensity) at 143, 30, CheckBox1 (its output) at 328, 36 and
// Button3 ("Record") at 183, 104.
constexpr int Inside = 6;
constexpr int PanelLeft = 8, PanelTop = 344;
constexpr int Edit1X = PanelLeft + 48 + Inside, Edit1Y = PanelTop + 32 + Inside;
constexpr int Edit2X = PanelLeft + 143 + Inside, Edit2Y = PanelTop + 30 + Inside;
constexpr int CheckBox1X = PanelLeft + 328 + Inside, CheckBox1Y = PanelTop + 36 + Inside;
constexpr int Button3X = PanelLeft + 183 + Inside, Button3Y = PanelTop + 104 + Inside;

// 750 Hz lies on a bin, so that the spectrum reads the loop's level there within 0.05 dB.
constexpr int ToneHz = 750;
constexpr const char* ToneText = "750";
constexpr const char* LevelText = "90";
constexpr double OnBinToleranceDb = 0.05;
// From this far off the tone, the skirt of the window lies this far below it, one row a dB.
constexpr double FarFromToneHz = 500.0;
constexpr int SkirtBelowToneDb = 40;
// The window's first plot is unzoomed and starts at bin 0.
constexpr int FirstBin = 0, Unzoomed = 1;
constexpr int BoxBottom = SpectrumY0 + SpectrumBoxHeight;

std::uint32_t Rgb(TColor color) {
  return std::uint32_t{color.r} << 16 | std::uint32_t{color.g} << 8 | color.b;
}

// The spectrum's bars are blue, drawn over the box's red grid lines; only the measured bin's is
// red, and it is bin 0, at the plot's left, under the blue bars of the bins after it.
bool BarColoured(std::uint32_t pixel) { return pixel == Rgb(clBlue); }

// The top row of a level's bar: the pen stops one pixel short of the row SpectrumBarY gives.
int BarTopRow(double level) { return SpectrumY0 + static_cast<int>(SpectrumBarY(level)) + 1; }

class QuorvaTestOnJack : public ProgramWindowTest {
 protected:
  void SetUp() override {
    if (std::getenv(jackloop::ServerVariable) == nullptr)
      GTEST_SKIP() << jackloop::ServerVariable << " is not set";
    ProgramWindowTest::SetUp();
  }

  // Replaces the text of the field at (x, y) of the client area.
  void TypeInto(int x, int y, const std::string& text) {
    ClickClient(x, y);
    ASSERT_TRUE(driver_->Key("ctrl+a"));
    ASSERT_TRUE(driver_->Type(text));
  }

  // The top row, in the client area, of the bar standing on the box's bottom line in client
  // column x; the row below that line where no bar stands.
  int BarTop(const Picture& picture, int x) const {
    int top = BoxBottom + 1;
    while (top > SpectrumY0 && BarColoured(picture.At(x, menuHeight_ + top - 1))) --top;
    return top;
  }

  // The client columns of the bars the plot shows.
  static std::vector<int> BarColumns() {
    std::vector<int> columns;
    for (int bin = 0; bin <= analysis::HighestBin; ++bin) {
      const std::int64_t x = SpectrumBinX(bin, FirstBin, Unzoomed);
      if (SpectrumBarShown(x) && (columns.empty() || columns.back() != SpectrumX0 + x))
        columns.push_back(static_cast<int>(SpectrumX0 + x));
    }
    return columns;
  }
};

TEST_F(QuorvaTestOnJack, ARecordedToneIsDrawnAtTheLoopsLevelAboveTheFloor) {
  const std::filesystem::path soundcard = BinDir() / "soundcard";
  const std::filesystem::path configuration = Folder() / "loop.json";
  jackloop::WriteConfiguration(configuration);
  QProcessEnvironment extra;
  extra.insert("LD_LIBRARY_PATH", QString::fromStdString(soundcard.string()));
  extra.insert("JACK_DEFAULT_SERVER", std::getenv(jackloop::ServerVariable));
  extra.insert("QUORVA_SOUNDCARD_CONFIG", QString::fromStdString(configuration.string()));
  // The working directory holds Calib102.OUT, which the program loads at its start.
  ASSERT_NO_FATAL_FAILURE(Start(TestModuleWindow, {}, extra, soundcard));

  ASSERT_NO_FATAL_FAILURE(TypeInto(Edit1X, Edit1Y, ToneText));
  ASSERT_NO_FATAL_FAILURE(TypeInto(Edit2X, Edit2Y, LevelText));
  ClickClient(CheckBox1X, CheckBox1Y);
  // A person presses "Record" some time after checking the box; the library refuses a recording
  // made before the tone has settled.
  QThread::msleep(jackloop::SettleMs);
  ClickClient(Button3X, Button3Y);

  const int toneBin = static_cast<int>(std::lround(ToneHz / analysis::BinWidthHz));
  const int toneColumn = SpectrumX0 + static_cast<int>(SpectrumBinX(toneBin, FirstBin, Unzoomed));
  const int floorRow = BarTopRow(analysis::SpectrumFloorLevel);
  // Until the recording is drawn: the tone's bar stands above the floor.
  std::optional<Picture> picture;
  int toneTop = 0;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    ASSERT_FALSE(driver_->WaitForWindow(TestModuleWindow.program, 0))
        << "a box (\"Error Reading Data...\")";
    picture = driver_->Capture(main_);
    ASSERT_TRUE(picture) << "no picture of the window";
    toneTop = BarTop(*picture, toneColumn);
    if (toneTop < floorRow) break;
    ASSERT_LT(waited.elapsed(), StartUpMs) << "no tone drawn";
    QThread::msleep(PollMs);
  }
  EXPECT_GE(toneTop, BarTopRow(jackloop::LoopLevelDbSpl + OnBinToleranceDb));
  EXPECT_LE(toneTop, BarTopRow(jackloop::LoopLevelDbSpl - OnBinToleranceDb));
  // Away from the tone the plot holds only the skirt of the analysis's window, which is cut off
  // where the recording ends: the loop adds nothing of its own.
  int highestSkirt = BoxBottom + 1, lowestSkirt = SpectrumY0;
  for (const int x : BarColumns()) {
    const double hertz = BinUnderCursor(x, Unzoomed, FirstBin) * analysis::BinWidthHz;
    if (std::abs(hertz - ToneHz) < FarFromToneHz) continue;
    highestSkirt = std::min(highestSkirt, BarTop(*picture, x));
    lowestSkirt = std::max(lowestSkirt, BarTop(*picture, x));
  }
  EXPECT_GE(highestSkirt, toneTop + SkirtBelowToneDb);
  EXPECT_LE(lowestSkirt, floorRow) << "a column without its bar";

  ASSERT_FALSE(driver_->WaitForWindow(TestModuleWindow.program, 0))
      << "a box (\"Error Reading Data...\")";
  driver_->RequestClose(main_);
  ExpectEndsWithCodeZero();
}

}  // namespace
