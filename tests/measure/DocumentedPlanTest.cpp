// The example plan of docs/test-plans.md is the file shipped beside it, and it runs as it
// stands: a good unit of the simulator's default model passes, a unit with a notch on its right
// path fails. `check` takes it without touching the device, and refuses a wrong plan with run's
// own message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/measure/PlanTestSupport.h"

namespace {

const std::filesystem::path Examples = std::filesystem::path(QUORVA_SOURCE_DIR) / "docs/examples";
const std::filesystem::path ExamplePlan = Examples / "eol-plan.json";

// The JSON block that follows the page's "A complete example".
std::string DocumentedPlan() {
  const std::string page =
      ReadFileText(std::filesystem::path(QUORVA_SOURCE_DIR) / "docs/test-plans.md");
  const std::size_t example = page.find("A complete example");
  const std::string open = "```json\n";
  const std::size_t start = page.find(open, example);
  const std::size_t end = page.find("```\n", start + open.size());
  if (example == std::string::npos || start == std::string::npos || end == std::string::npos)
    return {};
  return page.substr(start + open.size(), end - start - open.size());
}

TEST(DocumentedPlan, IsTheShippedFile) {
  EXPECT_EQ(DocumentedPlan(), ReadFileText(ExamplePlan));
}

TEST(DocumentedPlan, PassesAGoodUnitAndFailsOneWithANotch) {
  const QString plan = QString::fromStdString(ExamplePlan.string());
  // Both units at once: each recording waits its settle time.
  const std::vector<MeasureRun> runs =
      RunAll({{{"run", plan, "--serial", "GOOD"}, Unit("default", 1)},
              {{"run", plan, "--serial", "NOTCHED"},
               Unit("default", 1, {{"QUORVA_SIM_RESONANCE", "2:4000:-6:1"}})}});
  EXPECT_EQ(runs[0].exitCode, ExitPasses) << runs[0].out << runs[0].err;
  EXPECT_NE(runs[0].out.find("VERDICT: PASS"), std::string::npos);
  EXPECT_EQ(runs[1].exitCode, ExitUnitFails) << runs[1].out << runs[1].err;
  EXPECT_NE(runs[1].out.find("VERDICT: FAIL"), std::string::npos);
}

TEST(CheckCommand, TakesAGoodPlanAndRefusesAWrongOneAsRunDoesWithoutTheDevice) {
  const ScratchFolder folder;
  const MeasureRun checked = RunMeasure({"check", QString::fromStdString(ExamplePlan.string())},
                                        Unit("default", 1), folder.Path());
  EXPECT_EQ(checked.exitCode, ExitPasses) << checked.err;
  EXPECT_EQ(checked.out, ExamplePlan.string() + ": good: 5 steps, 29 points\n");
  EXPECT_TRUE(checked.trace.empty());
  EXPECT_EQ(checked.err, "");

  const std::filesystem::path wrong = folder.Path() / "wrong.json";
  const std::filesystem::path correction = folder.Path() / "mic.txt";
  WriteText(wrong, Plan("p", nlohmann::json::array({ToneStep("t", 1, 1000, 80,
                                                             {{"level_db_spl",
                                                               {{"upper", 1e300}}}})}))
                       .dump());
  WriteText(correction, "20 0\n1000 41\n");
  const QString good = QString::fromStdString(ExamplePlan.string());
  const QString bad = QString::fromStdString(wrong.string());
  const QString mic = "1:" + QString::fromStdString(correction.string());
  for (const QStringList& arguments : {QStringList{bad}, QStringList{good, "--correction", mic},
                                       QStringList{good, "--correction", "1:missing.txt"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const MeasureRun check = RunMeasure(QStringList{"check"} + arguments, Unit("ideal", 1),
                                        folder.Path());
    const MeasureRun run = RunMeasure(QStringList{"run"} + arguments + QStringList{"--serial", "U"},
                                      Unit("ideal", 1), folder.Path());
    EXPECT_EQ(check.exitCode, ExitPlanWrong);
    EXPECT_EQ(check.exitCode, run.exitCode);
    EXPECT_EQ(check.err, run.err);
    EXPECT_NE(check.err, "");
    EXPECT_EQ(check.out, "");
    EXPECT_TRUE(check.trace.empty());
  }
}

}  // namespace
