// A plan's run is kept in the results store as it goes: passed and failed runs with their
// verdicts, one ended by a signal as incomplete, and a store that cannot be written refuses the
// run before the device is opened.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/measure/PlanTestSupport.h"
#include "tests/testmodule/DeviceCalls.h"

#if !defined(_WIN32)
#include <csignal>
#endif

namespace {

using json = nlohmann::json;

constexpr int ExitStoreFailure = 5;
constexpr const char* StoreFile = "quorva-results.sqlite";

json PlanWithLowerLimit(double lower, int settleMs) {
  json step = ToneStep("tone", 1, 1500, 80, {{"level_db_spl", {{"lower", lower}}}});
  step["settle_ms"] = settleMs;
  return Plan("kept", json::array({step}));
}

// The rows of `results list` for the store in `folder`, without its heading, each as its
// tab-separated fields.
std::vector<std::vector<std::string>> ListedRuns(const ScratchFolder& folder) {
  const MeasureRun list = RunMeasure(
      {"results", "list", "--store", QString::fromStdString((folder.Path() / StoreFile).string())},
      {}, folder.Path());
  EXPECT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::vector<std::string>> rows;
  const std::vector<std::string> lines = SplitLines(list.out);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (std::string::size_type tab; (tab = lines[i].find('\t', start)) != std::string::npos;
         start = tab + 1)
      fields.push_back(lines[i].substr(start, tab - start));
    fields.push_back(lines[i].substr(start));
    rows.push_back(fields);
  }
  return rows;
}

TEST(PlanStore, KeepsEachRunWithItsVerdictInTheWorkingDirectorysStore) {
  const ScratchFolder folder;
  const std::string passing = (folder.Path() / "passing.json").string();
  const std::string failing = (folder.Path() / "failing.json").string();
  WriteText(passing, PlanWithLowerLimit(70, 0).dump());
  WriteText(failing, PlanWithLowerLimit(95, 0).dump());
  const MeasureRun good =
      RunMeasure({"run", QString::fromStdString(passing), "--serial", "GOOD", "--station", "B3"},
                 Unit("ideal", 1), folder.Path());
  const MeasureRun bad = RunMeasure({"run", QString::fromStdString(failing), "--serial", "BAD"},
                                    Unit("ideal", 1), folder.Path());
  EXPECT_EQ(good.exitCode, ExitPasses);
  EXPECT_EQ(bad.exitCode, ExitUnitFails);
  const std::vector<std::vector<std::string>> runs = ListedRuns(folder);
  ASSERT_EQ(runs.size(), 2u);
  // run, start, end, serial, station, operator, plan, steps, verdict
  EXPECT_EQ(runs[0][3], "GOOD");
  EXPECT_EQ(runs[0][4], "B3");
  EXPECT_EQ(runs[0][7], "1");
  EXPECT_EQ(runs[0][8], "PASS");
  EXPECT_EQ(runs[1][3], "BAD");
  EXPECT_EQ(runs[1][8], "FAIL");
}

#if !defined(_WIN32)
// Each signal that ends the program, during the second step's settle wait: the tone off and the
// device closed last, the exit code 128 plus the signal's number, and the run kept with the step
// it finished but no verdict.
TEST(PlanStore, KeepsARunEndedByASignalAsIncomplete) {
  constexpr int SignalExitBase = 128;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const ScratchFolder folder;
    const std::filesystem::path file = folder.Path() / "plan.json";
    json plan = PlanWithLowerLimit(70, 0);
    json second = plan["steps"][0];
    second["name"] = "long";
    second["settle_ms"] = 60000;
    plan["steps"].push_back(second);
    WriteText(file, plan.dump());
    const std::filesystem::path trace = folder.Path() / "trace.txt";
    QProcess process;
    ASSERT_TRUE(StartRunIntoTheSecondStepsWait(process, folder.Path(), file, trace, "CUT"));
    ::kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(process.exitCode(), SignalExitBase + signal);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "quorva-measure: interrupted by signal " + std::to_string(signal) +
                  ": the tone is off and the device closed\n");
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "");
    const std::vector<std::string> lines = ReadTraceLines(trace);
    const Calls last = Joined({ToneCalls(0, 0), {"QV_Close"}});
    ASSERT_GE(lines.size(), last.size());
    EXPECT_EQ(Calls(lines.end() - static_cast<std::ptrdiff_t>(last.size()), lines.end()), last);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "QV_Close"), 1);
    const std::vector<std::vector<std::string>> runs = ListedRuns(folder);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][3], "CUT");
    EXPECT_EQ(runs[0][7], "1") << "the step it finished";
    EXPECT_EQ(runs[0][8], "INCOMPLETE");
  }
}
#endif

TEST(PlanStore, AStoreThatCannotBeWrittenRefusesTheRunBeforeTheDevice) {
  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan, PlanWithLowerLimit(70, 0).dump());
  const std::string store = (folder.Path() / "absent-folder" / "results.sqlite").string();
  const MeasureRun run = RunMeasure({"run", QString::fromStdString(plan), "--serial", "S",
                                     "--store", QString::fromStdString(store)},
                                    Unit("ideal", 1), folder.Path());
  EXPECT_EQ(run.exitCode, ExitStoreFailure);
  EXPECT_TRUE(run.err.starts_with("quorva-measure: the results store " + store)) << run.err;
  EXPECT_TRUE(run.trace.empty());
  EXPECT_EQ(run.out, "");
}

}  // namespace
