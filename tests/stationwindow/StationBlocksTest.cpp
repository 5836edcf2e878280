// What stops or blocks a unit's run in QuorvaStation's window: Esc during a settle, the window
// closed or the program signalled mid-run (the tone off, QV_Close last, the run incomplete),
// a calibration that has expired blocking Start until a guided check on the simulator's
// calibrator, and a store that cannot be opened.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <csignal>
#include <fstream>

#include "station/UtcTime.h"
#include "stationwindow/PanelColours.h"
#include "stationwindow/StationKeys.h"
#include "tests/stationwindow/StationWindowFixture.h"

namespace {

using namespace stationtests;
using stationwindow::PanelKind;

// Long enough that a stop lands within it; the stop must end the run within a second.
constexpr int LongSettleMs = 3000;
constexpr int StopMs = 1000;
// What the program may take beyond the stop to end: its window and the store closed.
constexpr int EndMs = 5000;
constexpr std::uint32_t BannerColour = 0xB71C1C;

// Waits until the tone plays: the run is in its settle.
void WaitForTone(programs::RunningProgram& program, const std::filesystem::path& trace) {
  ASSERT_TRUE(programs::WaitForTrace(program.Process(), trace, TonePlayed)) << "no tone";
}

int CountColour(const programs::Picture& picture, std::uint32_t colour) {
  int count = 0;
  for (const std::uint32_t pixel : picture.pixels) count += pixel == colour;
  return count;
}

TEST_F(StationWindowTest, EscDuringASettleAbortsAtOnceAndNoVerdictIsShown) {
  WritePlan({.settleMs = LongSettleMs});
  StartStation();
  Scan("QV2-0201");
  WaitForTone(*program_, Trace());
  // The window answers during the settle: the running step's bar and time left move.
  const std::optional<programs::Picture> before = driver_->Capture(main_);
  QThread::msleep(500);
  const std::optional<programs::Picture> after = driver_->Capture(main_);
  ASSERT_TRUE(before && after);
  EXPECT_NE(before->pixels, after->pixels) << "the window did not repaint during the settle";

  // A unit scanned meanwhile is not taken, and the field keeps the focus for Esc.
  Scan("QV2-0299");
  ASSERT_TRUE(driver_->Key("Escape"));
  EXPECT_TRUE(programs::WaitForTrace(program_->Process(), Trace(), ToneOffThenClosed, StopMs))
      << "the tone is not off and the device not closed within a second";
  const std::optional<programs::Picture> shown =
      WaitForPanel(stationwindow::AbortedColour, VerdictMs);
  ASSERT_TRUE(shown) << "no aborted panel";
  EXPECT_EQ(CountColour(*shown, stationwindow::FailColour), 0);
  const std::vector<store::RunSummary> runs = StoredRuns();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].identity.serial, "QV2-0201");
  EXPECT_EQ(runs[0].outcome, store::RunOutcome::Incomplete);
  EXPECT_TRUE(ToneOffThenClosed(TraceLines()));
  EXPECT_EQ(programs::CountLinesStartingWith(TraceLines(), "QV_Initialize"), 1);
}

TEST_F(StationWindowTest, TheWindowClosedOrSignalledMidRunLeavesTheToneOffAndTheRunIncomplete) {
  WritePlan({.settleMs = LongSettleMs});
  struct Ending {
    const char* how;
    int signal;  // 0: the window's close button
  };
  for (const Ending ending : {Ending{"close", 0}, Ending{"SIGTERM", SIGTERM}}) {
    SCOPED_TRACE(ending.how);
    std::filesystem::remove(Trace());
    StartStation();
    Scan(ending.signal == 0 ? "QV2-0301" : "QV2-0302");
    WaitForTone(*program_, Trace());
    if (ending.signal == 0)
      driver_->RequestClose(main_);
    else
      ::kill(static_cast<pid_t>(program_->Process().processId()), ending.signal);
    ASSERT_TRUE(program_->EndsWithin(StopMs + EndMs));
    EXPECT_EQ(program_->Process().exitCode(), ending.signal == 0 ? 0 : 128 + ending.signal);
    EXPECT_TRUE(ToneOffThenClosed(TraceLines()));
  }
  const std::vector<store::RunSummary> runs = StoredRuns();
  ASSERT_EQ(runs.size(), 2U);
  for (const store::RunSummary& run : runs) EXPECT_EQ(run.outcome, store::RunOutcome::Incomplete);
}

TEST_F(StationWindowTest, AnExpiredCheckBlocksStartUntilAGuidedCheckOnTheCalibrator) {
  WritePlan({.calibrationRequired = true});
  station::CalibrationRecord old;
  old.microphone = 1;
  old.checkedAtUtc =
      station::UtcText(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) -
                       std::chrono::hours(30));
  old.referenceLevelDb = 94;
  old.frequencyHz = 1000;
  old.readings = {94, 94, 94};
  old.offsetDb = 0.0;
  old.passed = true;
  OpenStore()->AddCalibration(old);
  QProcessEnvironment calibrator;
  calibrator.insert("QUORVA_SIM_CALIBRATOR", "1:94:1000");
  StartStation({}, calibrator);
  QThread::msleep(500);
  const std::optional<programs::Picture> blocked = driver_->Capture(main_);
  ASSERT_TRUE(blocked);
  EXPECT_GT(CountColour(*blocked, BannerColour), 0) << "no banner";
  Scan("QV2-0401");
  QThread::msleep(1000);
  EXPECT_FALSE(DeviceOpened(TraceLines())) << "a run started with an expired check";
  EXPECT_TRUE(StoredRuns().empty());

  ASSERT_TRUE(driver_->Key("F6"));
  ASSERT_TRUE(driver_->WaitForWindow("Calibrator check", programs::StartUpMs));
  // The dialog proposes the microphone whose check expired; Start is its default button.
  ASSERT_TRUE(driver_->Key("Return"));
  for (int waited = 0; OpenStore()->Calibrations().size() < 2; waited += programs::PollMs) {
    ASSERT_LT(waited, VerdictMs) << "no check kept";
    QThread::msleep(programs::PollMs);
  }
  const std::vector<station::CalibrationRecord> checks = OpenStore()->Calibrations();
  EXPECT_TRUE(checks.back().passed) << checks.back().refusal;
  EXPECT_EQ(checks.back().microphone, 1);
  EXPECT_EQ(checks.back().operatorName, "Tester");
  EXPECT_EQ(checks.back().station, "line-1");
  QThread::msleep(500);
  const std::optional<programs::Picture> unblocked = driver_->Capture(main_);
  ASSERT_TRUE(unblocked);
  EXPECT_EQ(CountColour(*unblocked, BannerColour), 0) << "the banner stays";
  // The focus is back on the serial, and the unit is tested. (The simulator's calibrator stays on
  // the microphone, unlike a real one: the unit's verdict is whatever it reads.)
  Scan("QV2-0401");
  for (int waited = 0;
       StoredRuns().empty() || StoredRuns().back().outcome == store::RunOutcome::Incomplete;
       waited += programs::PollMs) {
    ASSERT_LT(waited, VerdictMs) << "no run with a verdict";
    QThread::msleep(programs::PollMs);
  }
  EXPECT_EQ(StoredRuns().size(), 1U);
  EXPECT_EQ(OpenStore()->FindRun(StoredRuns()[0].id)->result.identity.calibrations.size(), 1U);
}

TEST_F(StationWindowTest, ARecordingThatFailsIsAStationErrorNeverAFail) {
  QProcessEnvironment noSamples;
  noSamples.insert("QUORVA_SIM_RX_BYTES", "0");
  StartStation({}, noSamples);
  Scan("QV2-0601");
  const std::optional<programs::Picture> shown =
      WaitForPanel(stationwindow::StationErrorColour, VerdictMs);
  ASSERT_TRUE(shown) << "no station error";
  const Box panel = *PanelBox(*shown, stationwindow::StationErrorColour);
  EXPECT_EQ(CountColour(*shown, stationwindow::FailColour), 0);
  EXPECT_EQ(CountColour(*shown, stationwindow::PassColour), 0);
  EXPECT_GT(panel.height, 0);
  const std::vector<store::RunSummary> runs = StoredRuns();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].outcome, store::RunOutcome::Incomplete);
  EXPECT_TRUE(ToneOffThenClosed(TraceLines()));
}

TEST_F(StationWindowTest, AWrongPlanIsRefusedAtStartWithItsPosition) {
  {
    std::ofstream plan(Folder() / "plan.json");
    plan << "{\"name\": \"p\",\n \"program\": \"Calib102.OUT\",\n \"serial_pattern\": \"QV2-[\",\n"
            " \"steps\": []}\n";
  }
  // Its own process, to read the message it writes.
  QProcess station;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.insert("DISPLAY", display_->Name());
  environment.insert("QUORVA_SIM_TRACE", QString::fromStdString(Trace().string()));
  station.setProcessEnvironment(environment);
  station.setWorkingDirectory(QString::fromStdString(Folder().string()));
  station.start(QString::fromStdString((programs::BinDir() / "QuorvaStation").string()),
                {"plan.json", "--operator", "Tester"});
  ASSERT_TRUE(station.waitForStarted());
  // The refusal, in a box an operator reads and closes.
  ASSERT_TRUE(driver_->WaitForWindow(stationwindow::StationWindowTitle, programs::StartUpMs));
  QThread::msleep(300);
  ASSERT_TRUE(driver_->Key("Return"));
  ASSERT_TRUE(station.waitForFinished(programs::StartUpMs));
  EXPECT_EQ(station.exitCode(), 2);
  const std::string error = station.readAllStandardError().toStdString();
  EXPECT_NE(error.find("plan.json:3:2: serial_pattern: is no regular expression"),
            std::string::npos)
      << error;
  EXPECT_FALSE(DeviceOpened(TraceLines()));
}

TEST_F(StationWindowTest, AStoreThatCannotBeOpenedBlocksStart) {
  StartStation({"--store", (Folder() / "no such folder" / "results.sqlite").string().c_str()});
  QThread::msleep(500);
  const std::optional<programs::Picture> shown = driver_->Capture(main_);
  ASSERT_TRUE(shown);
  EXPECT_GT(CountColour(*shown, BannerColour), 0) << "no banner";
  Scan("QV2-0501");
  QThread::msleep(1000);
  EXPECT_FALSE(DeviceOpened(TraceLines()));
  ASSERT_TRUE(WaitForPanel(stationwindow::WaitingColour, VerdictMs));
}

}  // namespace
