// The kinds of step as the station finds them from StepSettings, the identity listed once for
// every report, and a report made only from a run that reaches its verdict.
#include <gtest/gtest.h>

#include <string>

#include "station/HtmlReport.h"
#include "station/IdentityLines.h"
#include "station/JsonReport.h"
#include "station/JunitReport.h"
#include "station/ReportObserver.h"
#include "station/ResultNames.h"
#include "station/StepKinds.h"
#include "station/TextReport.h"

namespace {

// Checks that the table of step kinds, the settings made for a kind and the type names offered to
// plans agree, then that a run's identity reaches the text, JUnit, HTML and JSON reports, and that
// an observer holds a report only once a run has finished. One filled run serves both the identity
// test and the observer test. The list of identity lines is itself the yardstick: its lines are
// what the reports are searched for.
TEST(StepKinds, EveryNamedKindHasItsSettingsAndThePlanTypeNamesAreTheTables) {
  std::vector<std::string_view> names;
  for (const auto& [kind, name] : station::StepKindNames) {
    names.push_back(name);
    // Goes from the kind to its settings and back, so a kind given another kind's settings comes
    // back changed and is named in the message.
    const station::StepSettings settings = station::SettingsOfKind(kind);
    EXPECT_EQ(station::KindOf({"step", 1, "{}", settings}), kind) << name;
  }
  // Vectors compare element by element, so the type names must keep the table's order as well as
  // its contents.
  EXPECT_EQ(station::StepTypeNames(), names);
}

TEST(StepKinds, OnlyATonesSpectrumAndASweepsPlotAreReported) {
  struct Case {
    station::StepKind kind;
    bool spectrum;
    bool levelPlot;
  };
  for (const Case& c :
       {Case{station::StepKind::Tone, true, false}, Case{station::StepKind::Sweep, false, true},
        Case{station::StepKind::Balance, false, false}}) {
    const station::StepKindReports reports = station::ReportsOf(c.kind);
    EXPECT_EQ(reports.spectrum, c.spectrum) << station::StepKindName(c.kind);
    EXPECT_EQ(reports.levelPlot, c.levelPlot) << station::StepKindName(c.kind);
  }
}

// Gives the text fields distinct values, so that finding one in a report is no chance match with
// another field.
station::RunResult RunWithEveryIdentityField() {
  station::RunResult run;
  station::RunIdentity& id = run.identity;
  id.serial = "SN-serial";
  id.operatorName = "op-operator";
  id.station = "st-station";
  id.startUtc = "2026-12-20T13:25:31Z";
  id.endUtc = "2026-12-20T13:26:02Z";
  id.planName = "plan-name";
  id.planFile = "plan-file.json";
  id.planSha256 = "sha-of-plan";
  id.softwareVersion = "9.8.7";
  id.deviceLibraryVersion = "device-library-text";
  station::CalibrationRecord check;
  check.id = 3;
  check.microphone = 2;
  check.checkedAtUtc = "2026-12-20T13:20:11Z";
  check.offsetDb = 0.802;
  check.passed = true;
  id.calibrations.push_back(check);
  id.corrections.push_back({1, "mic1.txt", "sha-of-correction"});
  run.verdict = station::Verdict::Pass;
  return run;
}

TEST(IdentityLines, EveryReportGivesEveryLineOfTheIdentity) {
  const station::RunResult run = RunWithEveryIdentityField();
  const std::vector<station::IdentityLine> lines = station::IdentityLines(run.identity);
  // The nine fields, the check and the correction.
  ASSERT_EQ(lines.size(), 11U);
  const std::string text = station::TextReport(run);
  const std::string junit = station::JunitXml(run);
  const std::string html = station::HtmlPage(run);
  const nlohmann::json json = station::RunReportJson(run)["identity"];
  for (const station::IdentityLine& line : lines) {
    EXPECT_NE(text.find(line.text), std::string::npos) << line.key;
    // The value goes into the expected markup unescaped, so the helper's texts must stay free of
    // characters that XML escapes, such as ampersands and angle brackets.
    EXPECT_NE(junit.find("<property name=\"" + line.key + "\" value=\"" + line.value + "\"/>"),
              std::string::npos)
        << line.key;
    EXPECT_NE(html.find("<th class=\"name\">" + line.heading + "</th><td class=\"name\">" +
                        line.shown + "</td>"),
              std::string::npos)
        << line.key;
    // Only a line marked as a field is expected as a JSON member under its own key; the check is
    // read from the calibrations array below.
    if (line.field) {
      EXPECT_EQ(json.at(line.key), line.value) << line.key;
    }
  }
  EXPECT_EQ(json.at("plan_name"), "plan-name");
  EXPECT_EQ(json.at("calibrations").at(0).at("check"), 3);
}

TEST(ReportObserver, ReportsOnlyARunThatReachesItsVerdict) {
  station::ReportObserver report(station::TextReport);
  const station::RunResult run = RunWithEveryIdentityField();
  report.RunStarted(run.identity);
  EXPECT_FALSE(report.Text());
  report.RunFinished(run);
  // Stops the test here if there is no report, because the next line dereferences it.
  ASSERT_TRUE(report.Text());
  EXPECT_EQ(*report.Text(), station::TextReport(run));
  // A second run that never ends leaves no report, the first one's least of all.
  report.RunStarted(run.identity);
  EXPECT_FALSE(report.Text());
}

}  // namespace
