// Plans run on simulated good and faulty units: each point's value, margin and verdict and the
// run's exit code as the fault the test sets dictates; --stop-on-fail; a failed recording.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tests/measure/PlanTestSupport.h"
#include "tests/testmodule/DeviceCalls.h"

#if !defined(_WIN32)
#include <sys/stat.h>

#include <csignal>
#endif

namespace {

using json = nlohmann::json;

// The ideal model reads a tone on a spectrum bin at its level within this (the simulator's
// calibration); a fault shifts the level by exactly its dB there.
constexpr double OnBinDb = 0.05;
// 1500 Hz lies on bin 512.
constexpr double OnBinHz = 1500;
// The level lies midway between the limits, so a good unit has a margin of 2 dB on either side and
// a fault must shift the tone by more than that to fail it.
constexpr int Level = 80;
constexpr double Lower = 78;
constexpr double Upper = 82;
constexpr double MostDistortion = 2;

// The tests read a tone's points by position: 0 is the level, 1 the strongest frequency, 2 the
// distortion. That order is the report's own; nlohmann's objects sort their keys, so the plan's
// text has distortion_percent first.
json ToneLimits() {
  return {{"level_db_spl", {{"lower", Lower}, {"upper", Upper}}},
          {"max_frequency_hz", {{"lower", OnBinHz - 10}, {"upper", OnBinHz + 10}}},
          {"distortion_percent", {{"upper", MostDistortion}}}};
}

// Both paths' tones.
json TonePlan() {
  return Plan("two paths", json::array({ToneStep("left", 1, OnBinHz, Level, ToneLimits()),
                                        ToneStep("right", 2, OnBinHz, Level, ToneLimits())}));
}

// Runs `plan` with a JSON report on standard output and hands back the parsed report, the exit
// code going to `exitCode`. Standard error must be empty, so this suits runs that reach a verdict,
// passing or failing, and not refused or broken ones. Output that is not JSON makes the parser
// throw, which ends the test as failed.
json RunJson(const ScratchFolder& folder, const json& plan, const QProcessEnvironment& unit,
             int& exitCode, const QStringList& more = {}) {
  // The name is the same at each call, so a later plan in the same folder replaces the earlier
  // one.
  const std::filesystem::path file = folder.Path() / "plan.json";
  WriteText(file, plan.dump(2));
  const MeasureRun run = RunMeasure(QStringList{"run", QString::fromStdString(file.string()),
                                                "--serial", "U1", "--format", "json"} +
                                        more,
                                    unit, folder.Path());
  exitCode = run.exitCode;
  EXPECT_EQ(run.err, "");
  return ParseJson(run.out);
}

// Returns a reference into `report`, which must outlive it. A missing step or point makes at()
// throw, where operator[] on a const json would be undefined.
const json& Point(const json& report, std::size_t step, std::size_t point) {
  return report.at("steps").at(step).at("points").at(point);
}

// One simulator fault and its expected effect on the tone of the path it spoils; the other path is
// expected to read as on the good unit.
struct ToneFault {
  const char* variable;
  std::string value;
  int channel;          // the path it spoils
  double levelShiftDb;  // what it does to the tone's level
  double distortionPercent;
};

// Measures a good unit first, then one unit for each fault, and works out the expected figures
// from the fault's numbers. The good run also supplies each path's clean distortion, which the
// faulty runs are compared with.
TEST(PlanOnUnits, ToneVerdictsAndMarginsFollowTheFault) {
  // Chosen to fall on both sides of the limits: with a level of 80 between 78 and 82, shifts of
  // -3, 2.5 and -4 dB fail and 1.5 dB passes; with at most 2 percent distortion, 5 fails and 1.5
  // passes.
  const ToneFault faults[] = {
      {"QUORVA_SIM_PATH_GAIN", "1:-3", 1, -3.0, 0.0},
      {"QUORVA_SIM_PATH_GAIN", "2:2.5", 2, 2.5, 0.0},
      {"QUORVA_SIM_PATH_GAIN", "1:1.5", 1, 1.5, 0.0},  // within the limits: passes
      // A notch centred on the tone lowers it by its whole depth.
      {"QUORVA_SIM_RESONANCE", "2:1500:-4:0.5", 2, -4.0, 0.0},
      {"QUORVA_SIM_DISTORTION", "1:5", 1, 0.0, 5.0},
      {"QUORVA_SIM_DISTORTION", "2:1.5", 2, 0.0, 1.5},
  };
  const ScratchFolder folder;
  int goodExit = -1;
  const json good = RunJson(folder, TonePlan(), Unit("ideal", 1), goodExit);
  EXPECT_EQ(goodExit, ExitPasses);
  EXPECT_EQ(good.at("verdict"), "PASS");
  for (std::size_t step = 0; step < 2; ++step) {
    EXPECT_NEAR(Point(good, step, 0).at("value").get<double>(), Level, OnBinDb);
    EXPECT_NEAR(Point(good, step, 0).at("margin").get<double>(), Level - Lower, OnBinDb);
    // Compared exactly, unlike the level: the frequency found is that of a spectrum bin, and 1500
    // Hz is one.
    EXPECT_EQ(Point(good, step, 1).at("value").get<double>(), OnBinHz);
    // The clean tone's distortion is the transform's leakage alone.
    EXPECT_LT(Point(good, step, 2).at("value").get<double>(), 0.5);
  }

  for (const ToneFault& fault : faults) {
    SCOPED_TRACE(std::string(fault.variable) + "=" + fault.value);
    int exitCode = -1;
    const json report =
        RunJson(folder, TonePlan(), Unit("ideal", 1, {{fault.variable, fault.value}}), exitCode);
    bool anyFails = false;
    for (std::size_t step = 0; step < 2; ++step) {
      // Steps count from 0 and channels from 1; TonePlan puts channel 1 in step 0 and channel 2 in
      // step 1.
      const bool spoilt = static_cast<int>(step) + 1 == fault.channel;
      const double level = Level + (spoilt ? fault.levelShiftDb : 0.0);
      // The margin is the distance to the nearer limit, negative once outside. A shift of -3 dB
      // gives 77, so min(-1, 5) = -1 and FAIL; a shift of 1.5 dB gives 81.5, so min(3.5, 0.5) =
      // 0.5 and PASS.
      const double expectedMargin = std::min(level - Lower, Upper - level);
      const json& point = Point(report, step, 0);
      EXPECT_NEAR(point.at("value").get<double>(), level, OnBinDb);
      EXPECT_NEAR(point.at("margin").get<double>(), expectedMargin, OnBinDb);
      EXPECT_EQ(point.at("verdict"), expectedMargin >= 0 ? "PASS" : "FAIL");
      // An added second harmonic adds to the clean tone's distortion as the root of the sum of
      // their squares.
      const double clean = Point(good, step, 2).at("value").get<double>();
      // With a clean reading of 0.3 percent, an added 1.5 gives hypot(0.3, 1.5) = 1.53, still
      // within 2. A plain sum would give 1.8 and miss the tolerance of 0.1 below.
      const double distortion = spoilt ? std::hypot(clean, fault.distortionPercent) : clean;
      const json& thd = Point(report, step, 2);
      EXPECT_NEAR(thd.at("value").get<double>(), distortion, 0.1);
      EXPECT_NEAR(thd.at("margin").get<double>(), MostDistortion - distortion, 0.1);
      // One point outside its limit fails its step, and one failed step fails the run, so the loop
      // gathers `anyFails` for the report's verdict and the exit code. The frequency point is left
      // out because none of these faults moves the tone.
      const bool fails = expectedMargin < 0 || distortion > MostDistortion;
      EXPECT_EQ(report.at("steps").at(step).at("verdict"), fails ? "FAIL" : "PASS");
      anyFails = anyFails || fails;
    }
    EXPECT_EQ(report.at("verdict"), anyFails ? "FAIL" : "PASS");
    EXPECT_EQ(exitCode, anyFails ? ExitUnitFails : ExitPasses);
  }
}

// The microphone of channel 2 is dead, so step 1 must fail while step 0, on channel 1, still
// passes; the run as a whole fails.
TEST(PlanOnUnits, ADeadMicrophoneFailsItsPathOnly) {
  const ScratchFolder folder;
  int exitCode = -1;
  const json report =
      RunJson(folder, TonePlan(), Unit("ideal", 1, {{"QUORVA_SIM_DEAD_MIC", "2"}}), exitCode);
  EXPECT_EQ(exitCode, ExitUnitFails);
  EXPECT_EQ(report.at("steps").at(0).at("verdict"), "PASS");
  EXPECT_EQ(report.at("steps").at(1).at("verdict"), "FAIL");
  // Only the noise floor: far below the limit.
  EXPECT_LT(Point(report, 1, 0).at("margin").get<double>(), -40.0);
}

// gain(f) = DB * 2^(-(log2(f / HZ) / OCTAVES)^2), the simulator's resonance.
double ResonanceDb(double f, double centreHz, double db, double octaves) {
  // The distance from the centre in units of the notch's width, so 1 means `octaves` away on
  // either side, where half of `db` is left.
  const double distance = std::log2(f / centreHz) / octaves;
  // Squaring makes the curve symmetric on a logarithmic frequency scale. For 1500 Hz and a -3 dB
  // notch at 2000 Hz, 0.5 octaves wide: log2(0.75) / 0.5 = -0.83, squared 0.69, 2^-0.69 = 0.62, so
  // about -1.86 dB.
  return db * std::pow(2.0, -distance * distance);
}

// Sweeps the same path without and with a notch and expects the difference at each frequency to be
// the resonance formula's value there.
TEST(PlanOnUnits, ASweepFollowsANotchPointByPoint) {
  const ScratchFolder folder;
  const json plan = Plan("sweep", json::array({SweepStep("left", 1, Level, Lower, Upper)}));
  int goodExit = -1;
  const json good = RunJson(folder, plan, Unit("ideal", 1), goodExit);
  // An ASSERT, because the expected levels below are built on the good run's points. Its pass also
  // shows that they lie within both limits.
  ASSERT_EQ(goodExit, ExitPasses);
  constexpr double CentreHz = 2000;
  constexpr double DepthDb = -3;
  constexpr double Octaves = 0.5;
  int exitCode = -1;
  const json notched = RunJson(
      folder, plan, Unit("ideal", 1, {{"QUORVA_SIM_RESONANCE", "1:2000:-3:0.5"}}), exitCode);
  bool anyFails = false;
  for (std::size_t i = 0; i < SweepHz.size(); ++i) {
    SCOPED_TRACE(SweepHz[i]);
    // Starts from the good unit's reading at this frequency, not from the nominal 80 dB, so
    // whatever the measurement itself adds at a frequency off a bin cancels out. That allows the
    // tolerance of 0.01, tighter than OnBinDb.
    const double level = Point(good, 0, i).at("value").get<double>() +
                         ResonanceDb(SweepHz[i], CentreHz, DepthDb, Octaves);
    const json& point = Point(notched, 0, i);
    EXPECT_EQ(point.at("frequency_hz").get<double>(), SweepHz[i]);
    EXPECT_NEAR(point.at("value").get<double>(), level, 0.01);
    EXPECT_NEAR(point.at("margin").get<double>(), std::min(level - Lower, Upper - level), 0.01);
    // Checking the lower limit is enough: the good sweep passed and a notch only lowers it. Near
    // 80 dB, the 2000 Hz point drops to 77 and fails, while 1500 Hz at about 78.1 still passes.
    EXPECT_EQ(point.at("verdict"), level >= Lower ? "PASS" : "FAIL");
    anyFails = anyFails || level < Lower;
  }
  EXPECT_TRUE(anyFails) << "a 3 dB notch reaches below a 2 dB limit at its centre";
  EXPECT_EQ(exitCode, ExitUnitFails);
}

TEST(PlanOnUnits, ABalanceFailsAPathThatIsOffByMoreThanItsLimit) {
  const ScratchFolder folder;
  // Limits wide enough that the spoilt path, at about 78.5 dB, passes its own sweep. The run's
  // failure can then come from the balance step alone.
  json steps =
      json::array({SweepStep("left", 1, Level, 70, 90), SweepStep("right", 2, Level, 70, 90)});
  // The balance step refers to the two sweeps by their names and has a point for each sweep
  // frequency.
  steps.push_back(
      {{"name", "balance"}, {"type", "balance"}, {"steps", {"left", "right"}}, {"limit_db", 1.0}});
  int exitCode = -1;
  const json report = RunJson(folder, Plan("balance", steps),
                              Unit("ideal", 1, {{"QUORVA_SIM_PATH_GAIN", "2:-1.5"}}), exitCode);
  EXPECT_EQ(exitCode, ExitUnitFails);
  // The ideal paths are alike: left - right is the fault's 1.5 dB everywhere, 0.5 beyond 1.
  for (std::size_t i = 0; i < SweepHz.size(); ++i) {
    // The balance is the third step, index 2. Its margin is the limit less the size of the
    // difference: 1.0 - 1.5 = -0.5.
    const json& point = Point(report, 2, i);
    EXPECT_EQ(point.at("quantity"), "level_difference_db");
    EXPECT_NEAR(point.at("value").get<double>(), 1.5, 0.01) << SweepHz[i];
    EXPECT_NEAR(point.at("margin").get<double>(), -0.5, 0.01) << SweepHz[i];
    EXPECT_EQ(point.at("verdict"), "FAIL");
  }
  EXPECT_EQ(report.at("steps").at(0).at("verdict"), "PASS");
  EXPECT_EQ(report.at("steps").at(1).at("verdict"), "PASS");
}

// A tone whose lower limit no unit reaches, then a sweep.
json FailingFirst() {
  // The tone is played at 80 dB, 15 below this limit. The sweep after it has limits of 0 and 120,
  // so a run of the whole plan fails by its first step alone.
  json limits = {{"level_db_spl", {{"lower", 95}}}};
  return Plan("fails first", json::array({ToneStep("too loud", 1, OnBinHz, Level, limits),
                                          SweepStep("sweep", 2, Level, 0, 120)}));
}

// Runs the same plan with and without --stop-on-fail. The exit code is the same for both, so the
// difference must show in the traces and the printed steps.
TEST(StopOnFail, EndsAtTheFailingStepWithTheToneOffAndTheDeviceClosed) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "plan.json";
  WriteText(file, FailingFirst().dump());
  const QStringList run = {"run", QString::fromStdString(file.string()), "--serial", "U2"};
  const MeasureRun stopped =
      RunMeasure(run + QStringList{"--stop-on-fail"}, Unit("ideal", 1), folder.Path());
  const MeasureRun whole = RunMeasure(run, Unit("ideal", 1), folder.Path());
  EXPECT_EQ(stopped.exitCode, ExitUnitFails);
  EXPECT_EQ(whole.exitCode, ExitUnitFails);
  EXPECT_EQ(Recordings(stopped.trace), 1);
  // A tone takes one recording and a sweep one for each frequency: 1 + 11 = 12, against 1 for the
  // run that stopped.
  EXPECT_EQ(Recordings(whole.trace), 1 + static_cast<int>(SweepHz.size()));
  const Calls last = Joined({ToneCalls(0, 0), {"QV_Close"}});
  // Without this check, a shorter trace would put the iterator below before the beginning, which
  // is undefined behaviour.
  ASSERT_GE(stopped.trace.size(), last.size());
  EXPECT_EQ(
      Calls(stopped.trace.end() - static_cast<std::ptrdiff_t>(last.size()), stopped.trace.end()),
      last);
  // The comparison above shows that the device is closed last; this shows that it was not closed
  // earlier as well.
  EXPECT_EQ(std::count(stopped.trace.begin(), stopped.trace.end(), "QV_Close"), 1);
  EXPECT_NE(stopped.out.find("Step 1 \"too loud\" (tone): FAIL"), std::string::npos);
  EXPECT_EQ(stopped.out.find("Step 2"), std::string::npos);
  EXPECT_NE(whole.out.find("Step 2 \"sweep\" (sweep): PASS"), std::string::npos);
}

#if !defined(_WIN32)
// Interrupts the second of two tones. The first step is finished and would have passed, yet its
// result must not reach standard output, since the run has no verdict.
TEST(CtrlC, DuringAStepSwitchesTheToneOffClosesTheDeviceAndGivesNoVerdict) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "plan.json";
  json second = ToneStep("long", 2, OnBinHz, Level, ToneLimits());
  second["settle_ms"] = 60000;  // the signal comes during this wait
  WriteText(file, Plan("interrupted",
                       json::array({ToneStep("short", 1, OnBinHz, Level, ToneLimits()), second}))
                      .dump());
  const std::filesystem::path trace = folder.Path() / "trace.txt";
  QProcess process;
  ASSERT_TRUE(StartRunIntoTheSecondStepsWait(process, folder.Path(), file, trace, "U5"));
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  // Half of the 60 second settle time, so a program that slept through its wait before heeding the
  // signal would fail here.
  ASSERT_TRUE(process.waitForFinished(30000)) << "the wait did not end";
  // 128 plus 2, the number of SIGINT.
  EXPECT_EQ(process.exitCode(), 130);
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), "");
  EXPECT_EQ(process.readAllStandardError().toStdString(),
            "quorva-measure: interrupted by signal 2: the tone is off and the device closed\n");
  const std::vector<std::string> lines = ReadTraceLines(trace);
  // The first step's recording; the second step was cut off before it made one.
  EXPECT_EQ(Recordings(lines), 1);
  const Calls last = Joined({ToneCalls(0, 0), {"QV_Close"}});
  ASSERT_GE(lines.size(), last.size());
  EXPECT_EQ(Calls(lines.end() - static_cast<std::ptrdiff_t>(last.size()), lines.end()), last);
}
#endif

// A device that delivers no samples says nothing about the unit, so the exit code must differ from
// that of a failed unit, and no report may appear on standard output. The device still has to be
// closed as the last call.
TEST(FailedRecording, IsAnErrorOfTheStationNotAFailingUnit) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "plan.json";
  WriteText(file, TonePlan().dump());
  QProcessEnvironment unit = Unit("ideal", 1, {{"QUORVA_SIM_RX_BYTES", "0"}});
  const MeasureRun run = RunMeasure(
      {"run", QString::fromStdString(file.string()), "--serial", "U3"}, unit, folder.Path());
  EXPECT_EQ(run.exitCode, ExitRecordingFailed);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "quorva-measure: the recording failed: the device reported 0 bytes, not one complete "
            "sample pair; the tone is off and the run has no verdict\n");
  EXPECT_EQ(run.trace.back(), "QV_Close");
}

#if !defined(_WIN32)
// Opening a FIFO for writing normally blocks until something reads it, so a program that simply
// opened its output would hang. Both report options are tried on the same FIFO, and each must be
// refused with its own wording.
TEST(OutputFiles, AFifoIsRefusedBeforeTheDeviceIsOpened) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "plan.json";
  WriteText(file, TonePlan().dump());
  const std::filesystem::path fifo = folder.Path() / "report.html";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& [option, role] :
       {std::pair{"--report", "HTML report"}, {"--junit", "JUnit file"}}) {
    const MeasureRun run = RunMeasure({"run", QString::fromStdString(file.string()), "--serial",
                                       "U4", option, QString::fromStdString(fifo.string())},
                                      Unit("ideal", 1), folder.Path());
    EXPECT_EQ(run.exitCode, ExitFiles);
    EXPECT_EQ(run.err, std::string("quorva-measure: the ") + role + " '" + fifo.string() +
                           "' is a FIFO, not a regular file\n");
    // An empty trace means that no device call was made at all, not even the one that opens it.
    EXPECT_TRUE(run.trace.empty());
  }
}

// A report in the place of a file the run reads or keeps would destroy it, and one in the place
// of the other would lose it: a wrong command line, refused by any name or link before the device
// is opened, both files named, and the files left as they were.
TEST(OutputFiles, AReportInThePlaceOfAFileTheRunReadsOrKeepsIsRefused) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "plan.json";
  // Kept to compare the plan file with at the end, since two of the cases name that file as an
  // output.
  const std::string text = TonePlan().dump();
  WriteText(file, text);
  // The store the run keeps its results in: the working directory's.
  const std::filesystem::path store = folder.Path() / "quorva-results.sqlite";
  // Plain text, not an SQLite database: finding it unchanged at the end shows that the refused
  // runs neither wrote a database here nor put a report in its place.
  WriteText(store, "kept");
  // The folder must exist for paths through "sub/.." to resolve on disk to the files beside it.
  std::filesystem::create_directory(folder.Path() / "sub");
  std::filesystem::create_symlink(ProgramPath(), folder.Path() / "program-link");
  struct Case {
    QStringList outputs;  // options and their files
    std::string message;  // after "quorva-measure: "
  };
  const std::string plan = file.string();
  const std::string wal = store.string() + "-wal";
  const std::string report = (folder.Path() / "report.out").string();
  const std::string sameReport = (folder.Path() / "sub" / ".." / "report.out").string();
  const auto q = [](const std::string& path) { return QString::fromStdString(path); };
  // Five ways to hit a file in use: the plan by its own name, the plan by a path through "..", the
  // DSP program through a symbolic link, the store by a relative name, and the store's write-ahead
  // log by an absolute path although the store's own name is relative. The message quotes each
  // name as it was given, so comparing the names as text would miss most of them.
  for (const Case& c : {
           Case{{"--report", q(plan)},
                "the HTML report '" + plan + "' is the test plan '" + plan + "'"},
           Case{{"--junit", q((folder.Path() / "sub" / ".." / "plan.json").string())},
                "the JUnit file '" + (folder.Path() / "sub" / ".." / "plan.json").string() +
                    "' is the test plan '" + plan + "'"},
           Case{{"--report", q((folder.Path() / "program-link").string())},
                "the HTML report '" + (folder.Path() / "program-link").string() +
                    "' is the DSP program file '" + ProgramPath() + "'"},
           Case{{"--junit", "quorva-results.sqlite"},
                "the JUnit file 'quorva-results.sqlite' is the results store "
                "'quorva-results.sqlite'"},
           Case{{"--report", q(wal)},
                "the HTML report '" + wal +
                    "' is the results store's write-ahead log 'quorva-results.sqlite-wal'"},
       }) {
    // The working directory is the scratch folder, which makes the relative name
    // quorva-results.sqlite mean the file written above.
    const MeasureRun run = RunMeasure(QStringList{"run", q(plan), "--serial", "U8"} + c.outputs,
                                      Unit("ideal", 1), folder.Path());
    EXPECT_EQ(run.exitCode, ExitPlanWrong);
    EXPECT_EQ(run.err, "quorva-measure: " + c.message + "; nothing is written over it\n");
    EXPECT_TRUE(run.trace.empty());
  }
  // The two outputs have different names but one place, and neither file exists yet, so the
  // program cannot rely on comparing existing files.
  const MeasureRun both = RunMeasure(
      {"run", q(plan), "--serial", "U8", "--report", q(report), "--junit", q(sameReport)},
      Unit("ideal", 1), folder.Path());
  EXPECT_EQ(both.exitCode, ExitPlanWrong);
  EXPECT_EQ(both.err, "quorva-measure: the HTML report '" + report + "' is the JUnit file '" +
                          sameReport + "'; one output would take the other's place\n");
  EXPECT_TRUE(both.trace.empty());
  EXPECT_EQ(ReadFileText(file), text);
  EXPECT_EQ(ReadFileText(store), "kept");
  // One case named the log as its report, so this shows that the refusal did not create it.
  EXPECT_FALSE(std::filesystem::exists(wal));
}

// SQLite keeps its journals beside the database file as it resolves it, links followed: a store
// named by a link has them beside the file the link names, and a report there would replace the
// log of the store's latest writes (and be removed by SQLite at its close).
TEST(OutputFiles, AReportInThePlaceOfTheJournalsOfAStoreNamedByALinkIsRefused) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "plan.json";
  WriteText(file, TonePlan().dump());
  std::filesystem::create_directory(folder.Path() / "line");
  const std::filesystem::path store = folder.Path() / "line" / "results.sqlite";
  WriteText(store, "kept");
  const std::filesystem::path link = folder.Path() / "store-link";
  // A relative link target is resolved from the folder that holds the link, not from the working
  // directory.
  std::filesystem::create_symlink("line/results.sqlite", link);
  // Named after the file the link leads to. Adding the suffix to the link's own name would give
  // store-link-wal, which is not where SQLite puts the log.
  const std::string wal = store.string() + "-wal";
  const std::string journal = store.string() + "-journal";
  for (const auto& [option, output, message] :
       {std::tuple{
            "--report", wal,
            "the HTML report '" + wal + "' is the results store's write-ahead log '" + wal + "'"},
        std::tuple{"--junit", journal,
                   "the JUnit file '" + journal + "' is the results store's rollback journal '" +
                       journal + "'"}}) {
    const MeasureRun run =
        RunMeasure({"run", QString::fromStdString(file.string()), "--serial", "U8", "--store",
                    QString::fromStdString(link.string()), option, QString::fromStdString(output)},
                   Unit("ideal", 1), folder.Path());
    EXPECT_EQ(run.exitCode, ExitPlanWrong);
    EXPECT_EQ(run.err, "quorva-measure: " + message + "; nothing is written over it\n");
    EXPECT_TRUE(run.trace.empty());
    // The journals do not exist beforehand either, so the refusal has to come from the name alone
    // and must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(output));
  }
  EXPECT_EQ(ReadFileText(store), "kept");
}

// Its folder is looked at before the device is opened, not after the unit was measured.
TEST(OutputFiles, AReportWhoseFolderIsNotThereIsRefusedBeforeTheDeviceIsOpened) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "plan.json";
  WriteText(file, TonePlan().dump());
  const std::filesystem::path absent = folder.Path() / "absent";
  const std::string report = (absent / "report.html").string();
  const MeasureRun run = RunMeasure({"run", QString::fromStdString(file.string()), "--serial", "U7",
                                     "--report", QString::fromStdString(report)},
                                    Unit("ideal", 1), folder.Path());
  EXPECT_EQ(run.exitCode, ExitFiles);
  // The message shows the folder with links resolved, which matters where the scratch folder
  // itself lies behind one. weakly_canonical does that for the part that exists and accepts the
  // absent rest, where canonical would throw.
  EXPECT_EQ(run.err, "quorva-measure: the HTML report '" + report +
                         "' cannot be written: the folder '" +
                         std::filesystem::weakly_canonical(absent).string() + "' does not exist\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.trace.empty());
  // The default store would be created in this working directory, so its absence shows that the
  // report's folder is checked before a store is made.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "quorva-results.sqlite"))
      << "nothing was stored";
}

// The files of a folder, temporary ones included.
std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order; sorting makes the result comparable with an expected
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// A run that ends without a verdict leaves nothing under its reports' names: never the earlier
// unit's PASS for this one, nor a part of a report or a temporary file.
TEST(OutputFiles, ARunWithoutAVerdictLeavesNoEarlierUnitsReports) {
  // A failed recording ends the run after the device was opened, a store that cannot be written
  // ends it before, and a signal ends it in the middle. All three must clear the outputs alike.
  enum class Ending { RecordingFails, StoreFails, Signal };
  for (const Ending ending : {Ending::RecordingFails, Ending::StoreFails, Ending::Signal}) {
    SCOPED_TRACE(static_cast<int>(ending));
    const ScratchFolder folder;
    // A folder for the two reports alone, so that the plan, the store and the trace do not show up
    // in the listing checked at the end.
    const std::filesystem::path outputs = folder.Path() / "outputs";
    std::filesystem::create_directory(outputs);
    const std::filesystem::path junit = outputs / "junit.xml";
    const std::filesystem::path html = outputs / "report.html";
    // Stand for an earlier unit's results. They must be gone after the run, not merely left
    // unchanged.
    WriteText(junit, "<testsuites name=\"earlier unit\"/>");
    WriteText(html, "earlier unit: PASS");
    const QStringList files = {"--junit", QString::fromStdString(junit.string()), "--report",
                               QString::fromStdString(html.string())};
    const std::filesystem::path file = folder.Path() / "plan.json";
    int exitCode = -1;
    if (ending == Ending::Signal) {
#if !defined(_WIN32)
      json second = ToneStep("long", 2, OnBinHz, Level, ToneLimits());
      second["settle_ms"] = 60000;  // the signal comes during this wait
      WriteText(
          file,
          Plan("cut", json::array({ToneStep("short", 1, OnBinHz, Level, ToneLimits()), second}))
              .dump());
      QProcess process;
      ASSERT_TRUE(StartRunIntoTheSecondStepsWait(process, folder.Path(), file,
                                                 folder.Path() / "trace.txt", "U9", files));
      ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
      ASSERT_TRUE(process.waitForFinished(30000));
      exitCode = process.exitCode();
      EXPECT_EQ(exitCode, 128 + SIGTERM);
#endif
    } else {
      WriteText(file, TonePlan().dump());
      const bool recordingFails = ending == Ending::RecordingFails;
      // The command line is the same for both endings: a failed recording comes from the
      // simulator's settings, while the failing store is added below as a path in a folder that
      // does not exist.
      QStringList run =
          QStringList{"run", QString::fromStdString(file.string()), "--serial", "U9"} + files;
      if (!recordingFails)
        run << "--store"
            << QString::fromStdString((folder.Path() / "absent" / "r.sqlite").string());
      const MeasureRun measured = RunMeasure(
          run, recordingFails ? Unit("ideal", 1, {{"QUORVA_SIM_RX_BYTES", "0"}}) : Unit("ideal", 1),
          folder.Path());
      EXPECT_EQ(measured.exitCode, recordingFails ? ExitRecordingFailed : 5) << measured.err;
    }
    // An empty listing covers both halves of the rule: the earlier reports are removed, and
    // neither a partial report nor a temporary file under another name remains.
    EXPECT_EQ(FolderNames(outputs), std::vector<std::string>{});
  }
}

// Reading a FIFO that has no writer would block, so both inputs must be recognised by their file
// type. The plan is tried first, then a reference curve named inside a regular plan.
TEST(InputFiles, APlanOrReferenceCurveThatIsAFifoIsRefusedUnopened) {
  const ScratchFolder folder;
  const std::filesystem::path fifo = folder.Path() / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const MeasureRun plan =
      RunMeasure({"run", QString::fromStdString(fifo.string()), "--serial", "U6"}, Unit("ideal", 1),
                 folder.Path());
  EXPECT_EQ(plan.exitCode, ExitFiles);
  EXPECT_EQ(plan.err,
            "quorva-measure: '" + fifo.string() + "' cannot be read: not a regular file\n");
  EXPECT_TRUE(plan.trace.empty());

  json sweep = SweepStep("sweep", 1, Level, 0, 0);
  // Replaces the mask that SweepStep made, so its limits of 0 and 0 never count. The relative file
  // name is reported below with its full path; here the plan's folder and the working directory
  // are the same.
  sweep["limits"] = {{"reference", {{"file", "fifo.json"}, {"tolerance_db", 1}}}};
  const std::filesystem::path file = folder.Path() / "plan.json";
  WriteText(file, Plan("fifo curve", json::array({sweep})).dump());
  const MeasureRun curve =
      RunMeasure({"run", QString::fromStdString(file.string()), "--serial", "U6"}, Unit("ideal", 1),
                 folder.Path());
  EXPECT_EQ(curve.exitCode, ExitFiles);
  EXPECT_EQ(curve.err,
            "quorva-measure: '" + fifo.string() + "' cannot be read: not a regular file\n");
  // The curve is looked at while the plan is being prepared, before any device call, not when its
  // sweep step is reached.
  EXPECT_TRUE(curve.trace.empty());
}
#endif

}  // namespace
