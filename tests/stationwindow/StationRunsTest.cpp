// Units tested in QuorvaStation's window as a scanner starts them: a passing and a failing unit
// of the simulator read from the window's pixels and the store, a serial the plan's pattern
// refuses, a unit's attempts, and the shift's counters.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "stationwindow/PanelColours.h"
#include "stationwindow/StationKeys.h"
#include "tests/stationwindow/StationWindowFixture.h"

namespace {

using namespace stationtests;
using stationwindow::PanelKind;
using XWindow = programs::XDisplayDriver::Window;

// A notch at 3 kHz: the sweep fails its mask from 1.5 to 6 kHz.
QProcessEnvironment NotchedUnit() {
  QProcessEnvironment environment;
  environment.insert("QUORVA_SIM_RESONANCE", "1:3000:-12:1");
  return environment;
}

// The sweep's plot: the bottom right of the window, below the panel.
Box PlotBox(const programs::Picture& picture, const Box& panel) {
  return {panel.left + panel.width / 2, panel.Bottom(), panel.width / 2,
          picture.height - panel.Bottom()};
}

// The failing points' table: the bottom left, below the panel, without its frame.
Box FailingTableBox(const programs::Picture& picture, const Box& panel) {
  constexpr int Frame = 4;
  return {panel.left + Frame, panel.Bottom() + Frame, panel.width / 2 - 2 * Frame,
          picture.height - panel.Bottom() - 2 * Frame};
}

int CountColour(const programs::Picture& picture, const Box& box, std::uint32_t colour) {
  int count = 0;
  for (int y = box.top; y < box.Bottom(); ++y)
    for (int x = box.left; x < box.left + box.width; ++x) count += picture.At(x, y) == colour;
  return count;
}

// The counters shown and those drawn here differ only where their glyphs' edges do; a figure
// that differs changes an eighth of its glyphs or more.
constexpr double SameCounters = 0.06;
constexpr std::uint32_t MaskBandColour = 0x90CAF9;
constexpr std::uint32_t FailingPointColour = 0xC62828;

TEST_F(StationWindowTest, APassingUnitShowsPassInGreenAndIsKept) {
  StartStation();
  Scan("QV2-0001");
  const std::optional<programs::Picture> shown = WaitForPanel(stationwindow::PassColour, VerdictMs);
  ASSERT_TRUE(shown) << "no green panel";
  const Box panel = *PanelBox(*shown, stationwindow::PassColour);
  EXPECT_LT(PanelDifference(*shown, panel, {PanelKind::Pass, "PASS", "QV2-0001", "", {}}),
            SamePanel);
  // The panel drawn for a FAIL of the same unit is not the one shown.
  EXPECT_GT(PanelDifference(*shown, panel, {PanelKind::Pass, "FAIL", "QV2-0001", "", {}}),
            SamePanel);
  // No failing point: the table holds its header alone.
  EXPECT_EQ(TextLines(*shown, FailingTableBox(*shown, panel)), 1);
  EXPECT_GT(CountColour(*shown, PlotBox(*shown, panel), MaskBandColour), 0);

  const std::vector<store::RunSummary> runs = StoredRuns();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].outcome, store::RunOutcome::Pass);
  EXPECT_EQ(runs[0].identity.serial, "QV2-0001");
  EXPECT_EQ(runs[0].identity.operatorName, "Tester");
  EXPECT_EQ(runs[0].identity.station, "line-1");
  EXPECT_EQ(runs[0].stepCount, 2);
  EXPECT_TRUE(ToneOffThenClosed(TraceLines()));
}

TEST_F(StationWindowTest, AFailingUnitShowsFailInRedWithItsFailingPointsAndCurve) {
  StartStation({}, NotchedUnit());
  Scan("QV2-0002");
  const std::optional<programs::Picture> shown = WaitForPanel(stationwindow::FailColour, VerdictMs);
  ASSERT_TRUE(shown) << "no red panel";
  const Box panel = *PanelBox(*shown, stationwindow::FailColour);
  EXPECT_LT(PanelDifference(*shown, panel, {PanelKind::Fail, "FAIL", "QV2-0002", "", {}}),
            SamePanel);

  const std::vector<store::RunSummary> runs = StoredRuns();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].outcome, store::RunOutcome::Fail);
  const std::optional<store::StoredRun> stored = OpenStore()->FindRun(runs[0].id);
  ASSERT_TRUE(stored);
  int failing = 0;
  for (const station::StepResult& step : stored->result.steps)
    for (const station::PointResult& point : step.points)
      failing += point.verdict == station::Verdict::Fail;
  ASSERT_GE(failing, 3);
  // The header and the failing points, as many as the table shows: five rows of them.
  constexpr int ShownRows = 5;
  EXPECT_EQ(
      WaitForTextLines(FailingTableBox(*shown, panel), 1 + std::min(failing, ShownRows), VerdictMs),
      1 + std::min(failing, ShownRows));
  // The curve on its band, its failing points in red.
  const Box plot = PlotBox(*shown, panel);
  EXPECT_GT(CountColour(*shown, plot, MaskBandColour), 0);
  EXPECT_GT(CountColour(*shown, plot, FailingPointColour), 0);
}

TEST_F(StationWindowTest, ASerialThePatternRefusesStartsNoRunAndTheFieldKeepsTheFocus) {
  StartStation();
  Scan("BOX-0003");
  // Time for a run to start, had one been started.
  QThread::msleep(1000);
  EXPECT_FALSE(DeviceOpened(TraceLines()));
  EXPECT_TRUE(StoredRuns().empty());
  ASSERT_TRUE(WaitForPanel(stationwindow::WaitingColour, VerdictMs)) << "the panel changed";
  // The next scan reaches the field without a click.
  Scan("QV2-0003");
  ASSERT_TRUE(WaitForPanel(stationwindow::PassColour, VerdictMs));
  ASSERT_EQ(StoredRuns().size(), 1U);
}

TEST_F(StationWindowTest, AUnitTestedTwiceShowsBothAttempts) {
  StartStation();
  const std::optional<programs::Picture> before = driver_->Capture(main_);
  ASSERT_TRUE(before);
  const std::optional<Box> columns =
      AttemptsColumns(*before, *PanelBox(*before, stationwindow::WaitingColour));
  ASSERT_TRUE(columns);
  // Each attempt adds a line of text to the band above the panel, in the attempts' columns.
  std::vector<int> lines = {TextLines(*before, *columns)};
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    Scan("QV2-0004");
    ASSERT_TRUE(WaitForVerdicts("QV2-0004", attempt));
    ASSERT_TRUE(WaitForPanel(stationwindow::PassColour, VerdictMs));
    lines.push_back(
        WaitForTextLines(*columns, lines.front() + static_cast<int>(attempt), VerdictMs));
  }
  EXPECT_EQ(lines[1], lines[0] + 1);
  EXPECT_EQ(lines[2], lines[0] + 2);
  EXPECT_EQ(OpenStore()->ListRuns({.serial = "QV2-0004"}).size(), 2U);
}

TEST_F(StationWindowTest, EachRunWritesItsReportsUnderItsSerialAndStart) {
  const std::filesystem::path junit = Folder() / "junit", html = Folder() / "html";
  std::filesystem::create_directories(junit);
  std::filesystem::create_directories(html);
  StartStation({"--junit-folder", QString::fromStdString(junit.string()), "--report-folder",
                QString::fromStdString(html.string())});
  // Twice within a second or two: the second never takes the first's names.
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    Scan("QV2-0801");
    ASSERT_TRUE(WaitForVerdicts("QV2-0801", attempt));
    // Shown: the field takes the next serial.
    ASSERT_TRUE(WaitForPanel(stationwindow::PassColour, VerdictMs));
  }
  for (const auto& [folder, extension] : {std::pair{junit, ".xml"}, std::pair{html, ".html"}}) {
    std::vector<std::filesystem::path> written;
    // The files are written after the store ends the run.
    for (int waited = 0; written.size() < 2 && waited < VerdictMs; waited += programs::PollMs) {
      written.clear();
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        written.push_back(entry.path());
      QThread::msleep(programs::PollMs);
    }
    ASSERT_EQ(written.size(), 2U) << folder;
    for (const std::filesystem::path& file : written) {
      EXPECT_TRUE(file.filename().string().starts_with("QV2-0801_")) << file;
      EXPECT_EQ(file.extension(), extension) << file;
      std::ifstream in(file);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      EXPECT_NE(text.find("QV2-0801"), std::string::npos) << file;
    }
  }
}

TEST_F(StationWindowTest, TheOperatorIsAskedAtStartAndChangedWithF2) {
  // Started without --operator: the window asks first.
  program_ = std::make_unique<programs::RunningProgram>(
      programs::ProgramRun{programs::BinDir() / "QuorvaStation",
                           {"plan.json", "--station", "line-1"},
                           Folder(),
                           Trace(),
                           [this] {
                             QProcessEnvironment display;
                             display.insert("DISPLAY", display_->Name());
                             return display;
                           }()},
      [] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        return environment;
      }());
  ASSERT_TRUE(driver_->WaitForWindow("Operator", programs::StartUpMs));
  QThread::msleep(300);
  ASSERT_TRUE(driver_->Type("Ann Lee"));
  ASSERT_TRUE(driver_->Key("Return"));
  const std::optional<XWindow> shown =
      driver_->WaitForWindow(stationwindow::StationWindowTitle, programs::StartUpMs);
  ASSERT_TRUE(shown);
  main_ = *shown;
  ASSERT_TRUE(WaitForPanel(stationwindow::WaitingColour, programs::StartUpMs));
  Scan("QV2-0701");
  ASSERT_TRUE(WaitForVerdicts("QV2-0701", 1));
  ASSERT_TRUE(driver_->Key("F2"));
  ASSERT_TRUE(driver_->WaitForWindow("Operator", programs::StartUpMs));
  QThread::msleep(300);
  ASSERT_TRUE(driver_->Key("ctrl+a"));
  ASSERT_TRUE(driver_->Type("Bo Kim"));
  ASSERT_TRUE(driver_->Key("Return"));
  ASSERT_TRUE(driver_->WaitUntilGone("Operator", programs::StartUpMs));
  Scan("QV2-0702");
  ASSERT_TRUE(WaitForVerdicts("QV2-0702", 1));
  const std::vector<store::RunSummary> runs = StoredRuns();
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(runs[0].identity.operatorName, "Ann Lee");
  EXPECT_EQ(runs[1].identity.operatorName, "Bo Kim");
  EXPECT_EQ(runs[1].identity.station, "line-1");
}

TEST_F(StationWindowTest, TheCountersOfFiveUnitsCountEachUnitOnceByItsLatestVerdict) {
  const std::string shiftStart = "2000-01-01T00:00:00Z";
  // Two failing units, one of them tested again on a unit that passes.
  StartStation({"--shift-start", shiftStart.c_str()}, NotchedUnit());
  for (const char* serial : {"QV2-0101", "QV2-0102"}) {
    Scan(serial);
    ASSERT_TRUE(WaitForVerdicts(serial, 1));
    ASSERT_TRUE(WaitForPanel(stationwindow::FailColour, VerdictMs));
  }
  driver_->RequestClose(main_);
  ASSERT_TRUE(program_->EndsWithin(programs::StartUpMs));
  StartStation({"--shift-start", shiftStart.c_str()});
  // QV2-0102 for the second time.
  for (const auto& [serial, runs] : {std::pair{"QV2-0102", 2U}, std::pair{"QV2-0103", 1U},
                                     std::pair{"QV2-0104", 1U}, std::pair{"QV2-0105", 1U}}) {
    Scan(serial);
    ASSERT_TRUE(WaitForVerdicts(serial, runs));
    ASSERT_TRUE(WaitForPanel(stationwindow::PassColour, VerdictMs));
  }
  // As the window shows them: each unit once, by its latest verdict; QV2-0102 failed first.
  const std::string expected =
      "Since\n" + shiftStart + "\nUnits: 5\nPassed: 4\nFailed: 1\nFirst-pass yield: 60 %";
  // As they would read had QV2-0102 counted by its first verdict: a figure apart on two lines.
  const std::string byFirst =
      "Since\n" + shiftStart + "\nUnits: 5\nPassed: 3\nFailed: 2\nFirst-pass yield: 60 %";
  double difference = 1.0, otherDifference = 0.0;
  for (int waited = 0; difference >= SameCounters && waited < VerdictMs;
       waited += programs::PollMs) {
    if (const std::optional<programs::Picture> shown = driver_->Capture(main_)) {
      if (const std::optional<Box> panel = PanelBox(*shown, stationwindow::PassColour)) {
        difference = CountersDifference(*shown, *panel, expected);
        otherDifference = CountersDifference(*shown, *panel, byFirst);
      }
    }
    if (difference >= SameCounters) QThread::msleep(programs::PollMs);
  }
  EXPECT_LT(difference, SameCounters) << "the counters shown are not those of the five units";
  EXPECT_GT(otherDifference, SameCounters) << "figures that differ compare the same";
}

}  // namespace
