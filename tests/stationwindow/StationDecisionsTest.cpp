// What the station's window decides, without a window: the serial's rule and the plan's pattern,
// the steps' expected times and progress, the verdict panel's content, the counters, a unit's
// attempts and the report files' names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "measure/PlanRanges.h"
#include "station/PlanError.h"
#include "station/PlanReader.h"
#include "stationwindow/ReportNames.h"
#include "stationwindow/SerialRule.h"
#include "stationwindow/StepProgress.h"
#include "stationwindow/UnitCounters.h"
#include "stationwindow/UnitHistory.h"
#include "stationwindow/VerdictView.h"

namespace {

using namespace stationwindow;
using std::chrono::milliseconds;

// Exercises the window's decisions as plain calls on values, with no window, device or store.
// Plans are parsed from JSON pieces joined by one helper, while step results, points and stored
// runs are built by small helpers that set only what a test needs. Time and the look-up of
// existing files are passed in by the tests, so elapsed times and name clashes are simulated
// without waiting or writing files. The pieces below are shared, and the expected durations depend
// on their settle times, repeats and number of frequencies.
const std::string PlanHead = R"({"name": "p", "program": "Calib102.OUT", )";
const std::string ToneStep =
    R"({"name": "t", "type": "tone", "channel": 1, "frequency_hz": 1000, "level_db": 80,)"
    R"( "settle_ms": 300, "repeats": 3, "limits": {}})";
// The mask's eleven frequencies are the ones the sweep's expected duration is counted from, so
// adding or removing one changes that test's sum.
const std::string SweepStep =
    R"({"name": "s", "type": "sweep", "channel": 1, "level_db": 80, "settle_ms": 20,)"
    R"( "limits": {"mask": [)"
    R"({"frequency_hz": 250, "lower": 70, "upper": 90}, {"frequency_hz": 500, "lower": 70, "upper": 90},)"
    R"({"frequency_hz": 750, "lower": 70, "upper": 90}, {"frequency_hz": 1000, "lower": 70, "upper": 90},)"
    R"({"frequency_hz": 1500, "lower": 70, "upper": 90}, {"frequency_hz": 2000, "lower": 70, "upper": 90},)"
    R"({"frequency_hz": 3000, "lower": 70, "upper": 90}, {"frequency_hz": 4000, "lower": 70, "upper": 90},)"
    R"({"frequency_hz": 6000, "lower": 70, "upper": 90}, {"frequency_hz": 8000, "lower": 70, "upper": 90},)"
    R"({"frequency_hz": 10000, "lower": 70, "upper": 90}]}})";

// The extra members go between the head and the steps, so a non-empty text must end with a comma
// and a space or the JSON breaks. The whole plan stays on one line, which the error position test
// relies on.
station::Plan PlanOf(const std::string& extra, const std::string& steps) {
  return station::ParsePlanText("plan.json", PlanHead + extra + R"("steps": [)" + steps + "]}",
                                measure::PlanRanges());
}

TEST(SerialRule, RefusesWhatNamesNoUnitAndWhatThePatternRefuses) {
  // The pattern has no anchors, so the cases with a character too many at either end show that the
  // rule itself demands a full match.
  const SerialRule rule(std::string("QV2-[0-9]{4}"));
  struct Case {
    std::string serial;
    bool refused;
    std::string because;
  };
  const std::vector<Case> cases = {
      {"QV2-0042", false, ""},
      // The whole serial must match, not a part of it.
      {"XQV2-0042", true, "does not match the plan's pattern QV2-[0-9]{4}"},
      {"QV2-00421", true, "does not match"},
      {"BOX-0042", true, "does not match"},
      {"", true, "empty"},
      {"QV2-\x1b[0042", true, "control"},
      {std::string(MostSerialBytes + 1, '7'), true, "longer than 64 bytes"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> why = rule.WhyRefused(c.serial);
    EXPECT_EQ(why.has_value(), c.refused) << c.serial;
    if (why) {
      EXPECT_NE(why->find(c.because), std::string::npos) << *why;
    }
  }
  // Without a pattern every typed text of a label's length is a serial.
  EXPECT_FALSE(SerialRule(std::nullopt).WhyRefused("anything 1").has_value());
  // One byte over the limit is refused even without a pattern, so the length rule does not depend
  // on the plan.
  EXPECT_TRUE(SerialRule(std::nullopt).WhyRefused(std::string(MostSerialBytes + 1, 'a')));
}

TEST(SerialPattern, APlanReadsItAndRefusesOneThatIsNoRegularExpression) {
  EXPECT_EQ(PlanOf(R"("serial_pattern": "QV2-[0-9]+", )", ToneStep).serialPattern, "QV2-[0-9]+");
  EXPECT_FALSE(PlanOf("", ToneStep).serialPattern.has_value());
  // Each entry is raw JSON, quotes included, which lets the last one be a number where a string is
  // expected.
  for (const std::string bad : {R"("QV2-[0-9")", R"("(")", R"("")", R"(12)"}) {
    try {
      PlanOf(R"("serial_pattern": )" + bad + ", ", ToneStep);
      // Reached only if the parser did not throw, so a pattern wrongly accepted fails the test
      // instead of passing unnoticed.
      ADD_FAILURE() << bad << " is taken";
    } catch (const station::PlanError& error) {
      EXPECT_EQ(error.Key(), "serial_pattern") << error.what();
      EXPECT_EQ(error.Position().line, 1) << error.what();
      // The head takes up 41 characters, so the member starts at column 42; a larger column than
      // 40 shows that the error points at the member and not at the start of the plan.
      EXPECT_GT(error.Position().column, 40) << error.what();
    }
  }
}

TEST(StepTimes, ComeFromTheSettlesRepeatsAndRecordings) {
  const station::Plan plan = PlanOf("", ToneStep + ", " + SweepStep);
  // Three repeats of 300 ms settle and a 50 ms recording pause.
  EXPECT_EQ(ExpectedDuration(plan.steps[0]), milliseconds(3 * (300 + 50)));
  // Eleven frequencies, each settled twice and recorded once.
  EXPECT_EQ(ExpectedDuration(plan.steps[1]), milliseconds(11 * (2 * 20 + 50)));
  // Time left stops at zero: 1400 ms into a step expected to take 1000 ms gives 0, not -400.
  EXPECT_EQ(TimeLeft(milliseconds(1000), milliseconds(400)), milliseconds(600));
  EXPECT_EQ(TimeLeft(milliseconds(1000), milliseconds(1400)), milliseconds(0));
  EXPECT_DOUBLE_EQ(DoneFraction(milliseconds(1000), milliseconds(250)), 0.25);
  EXPECT_DOUBLE_EQ(DoneFraction(milliseconds(1000), milliseconds(2000)), 1.0);
  // An expected duration of zero counts as done, which avoids dividing zero by zero.
  EXPECT_DOUBLE_EQ(DoneFraction(milliseconds(0), milliseconds(0)), 1.0);
}

// The index counts from 1, as a run numbers its steps, while the progress is asked about steps
// counted from 0.
station::StepResult StepOf(std::int32_t index, station::Verdict verdict) {
  station::StepResult step;
  step.index = index;
  step.verdict = verdict;
  return step;
}

TEST(StepProgress, FollowsTheRunAndSkipsWhatAnEndedRunDidNotMeasure) {
  StepProgress progress(PlanOf("", ToneStep + ", " + SweepStep));
  const auto start = StepProgress::Clock::now();
  ASSERT_EQ(progress.Count(), 2U);
  EXPECT_EQ(progress.State(0), StepState::Waiting);
  // Step number 1 is position 0 in the queries below. The start time is handed in, so later
  // moments are made by adding to it.
  progress.Started(1, start);
  EXPECT_EQ(progress.State(0), StepState::Running);
  EXPECT_EQ(progress.Running(), 0U);
  EXPECT_EQ(progress.TimeLeft(start + milliseconds(50)), milliseconds(1050 - 50));
  // The tone step is expected to take 1050 ms, so 525 ms is half of it.
  EXPECT_NEAR(progress.DoneFraction(start + milliseconds(525)), 0.5, 1e-9);
  progress.Finished(StepOf(1, station::Verdict::Fail));
  EXPECT_EQ(progress.State(0), StepState::Failed);
  EXPECT_FALSE(progress.Running());
  progress.Started(2, start);
  // Ending the run while step 2 is still running turns that step into a skipped one, because no
  // result came for it; the failed result of step 1 must survive.
  progress.Ended();
  EXPECT_EQ(progress.State(1), StepState::Skipped);
  EXPECT_EQ(progress.State(0), StepState::Failed);
  progress.Reset();
  EXPECT_EQ(progress.State(0), StepState::Waiting);
  EXPECT_EQ(progress.State(1), StepState::Waiting);
  EXPECT_STREQ(StepStateName(StepState::Skipped), "skipped");
}

// The margin is given by the caller and not worked out here, so it has to fit the mean and limits:
// 95.5 against an upper limit of 95 is -0.5, and 92 within 90 to 95 is 2, the distance to the
// nearer limit.
station::PointResult Point(double mean, std::optional<double> lower, std::optional<double> upper,
                           std::optional<double> margin, station::Verdict verdict) {
  station::PointResult point;
  point.frequencyHz = 1000;
  point.statistics.mean = mean;
  point.limits = {lower, upper};
  point.margin = margin;
  point.verdict = verdict;
  return point;
}

TEST(VerdictView, AFailingUnitListsItsFailingPointsWorstFirst) {
  station::RunResult run;
  run.identity.serial = "QV2-0001";
  station::StepResult tone = StepOf(1, station::Verdict::Fail);
  tone.name = "left";
  // The mildest failure stands first and the point without a value last, so the expected order can
  // only come from sorting.
  tone.points = {Point(95.5, 90, 95, -0.5, station::Verdict::Fail),
                 Point(92, 90, 95, 2, station::Verdict::Pass),
                 Point(std::numeric_limits<double>::quiet_NaN(), std::nullopt, 3, std::nullopt,
                       station::Verdict::Fail)};
  tone.points[2].quantity = station::Quantity::DistortionPercent;
  station::StepResult sweep = StepOf(2, station::Verdict::Fail);
  sweep.name = "sweep";
  sweep.kind = station::StepKind::Sweep;
  sweep.points = {Point(80, 84, std::nullopt, -4, station::Verdict::Fail)};
  run.steps = {tone, sweep};
  run.verdict = station::Verdict::Fail;

  // Of the four points, the passing one is dropped and the other three come from both steps,
  // merged into one list: the missing value, then -4, then -0.5.
  const VerdictView view = ViewOfRun(run);
  EXPECT_EQ(view.kind, PanelKind::Fail);
  EXPECT_EQ(view.headline, "FAIL");
  EXPECT_EQ(view.serial, "QV2-0001");
  ASSERT_EQ(view.failing.size(), 3U);
  // No value first, then the most negative margin.
  EXPECT_EQ(view.failing[0].quantity, "distortion_percent at 1000.00 Hz");
  EXPECT_EQ(view.failing[0].value, "- %");
  EXPECT_EQ(view.failing[0].limit, "at most 3.00 %");
  EXPECT_EQ(view.failing[1].step, "sweep");
  EXPECT_EQ(view.failing[1].margin, "-4.00");
  EXPECT_EQ(view.failing[1].limit, "at least 84.00 dB SPL");
  EXPECT_EQ(view.failing[2].value, "95.50 dB SPL");
  EXPECT_EQ(view.failing[2].limit, "90.00 to 95.00 dB SPL");
  ASSERT_TRUE(SweepToShow(run));
  EXPECT_EQ(SweepToShow(run)->name, "sweep");

  // The steps still hold their failing points; only the run's verdict changes, so the empty list
  // shows that the verdict decides whether failures are listed.
  run.verdict = station::Verdict::Pass;
  EXPECT_EQ(ViewOfRun(run).kind, PanelKind::Pass);
  EXPECT_TRUE(ViewOfRun(run).failing.empty());
}

TEST(VerdictView, WhatIsNoVerdictNeverReadsAsAFail) {
  // The verdict is left as a new result has it, and there are no steps, so no sweep can be shown
  // either.
  station::RunResult unfinished;
  unfinished.identity.serial = "QV2-0002";
  for (const VerdictView& view :
       {ViewOfRun(unfinished), StationErrorView("QV2-0002", "down"), AbortedView("QV2-0002")}) {
    EXPECT_NE(view.kind, PanelKind::Fail);
    EXPECT_NE(view.headline, "FAIL");
    EXPECT_EQ(view.serial, "QV2-0002");
    EXPECT_FALSE(view.detail.empty());
  }
  EXPECT_EQ(AbortedView("x").headline, "ABORTED");
  EXPECT_NE(StationErrorView("x", "the device is gone").detail.find("the device is gone"),
            std::string::npos);
  EXPECT_FALSE(SweepToShow(unfinished));
}

store::RunSummary RunOf(const std::string& serial, store::RunOutcome outcome,
                        const std::string& start = "2027-01-01T08:00:00Z") {
  store::RunSummary run;
  run.identity.serial = serial;
  run.identity.startUtc = start;
  run.identity.station = "line-3";
  run.outcome = outcome;
  return run;
}

TEST(UnitCounters, CountUnitsByTheirLatestVerdictAndTheFirstPassYieldByTheirFirst) {
  using enum store::RunOutcome;
  EXPECT_EQ(CountUnits({}).units, 0);
  // With no units there is no yield at all, rather than a zero that would read as every unit
  // having failed.
  EXPECT_FALSE(CountUnits({}).firstPassYield);
  // A passes; B fails then passes; C fails; D is aborted, then passes; E only aborted.
  const UnitCounters counters =
      CountUnits({RunOf("A", Pass), RunOf("B", Fail), RunOf("C", Fail), RunOf("B", Pass),
                  RunOf("D", Incomplete), RunOf("D", Pass), RunOf("E", Incomplete)});
  // E has no verdict and is not counted, which leaves A, B, C and D. The latest verdicts pass A, B
  // and D. The first verdicts pass only A and D, since the aborted run of D is passed over, so the
  // yield is 2 of 4.
  EXPECT_EQ(counters.units, 4);
  EXPECT_EQ(counters.passed, 3);
  EXPECT_EQ(counters.failed, 1);
  ASSERT_TRUE(counters.firstPassYield);
  EXPECT_DOUBLE_EQ(*counters.firstPassYield, 2.0 / 4.0);
}

TEST(UnitHistory, ListsAttemptsLatestFirstWithTheirNumbers) {
  // The runs go in oldest first and come out reversed, but numbers still count from the oldest.
  // The incomplete run takes number 2, so an aborted attempt uses up a number.
  const std::vector<Attempt> attempts =
      AttemptsOf({RunOf("A", store::RunOutcome::Fail, "2027-01-01T08:00:00Z"),
                  RunOf("A", store::RunOutcome::Incomplete, "2027-01-01T08:05:00Z"),
                  RunOf("A", store::RunOutcome::Pass, "2027-01-01T08:09:00Z")});
  ASSERT_EQ(attempts.size(), 3U);
  EXPECT_EQ(attempts[0].number, 3);
  EXPECT_EQ(attempts[0].outcome, "PASS");
  EXPECT_EQ(attempts[0].startUtc, "2027-01-01T08:09:00Z");
  EXPECT_EQ(attempts[1].outcome, "INCOMPLETE");
  EXPECT_EQ(attempts[2].number, 1);
  EXPECT_EQ(attempts[2].outcome, "FAIL");
  EXPECT_EQ(attempts[2].station, "line-3");
}

TEST(ReportNames, EverySerialHasANameOfItsOwnInTheFolder) {
  const auto none = [](const std::filesystem::path&) { return false; };
  // The colons of the start time are left out of the file name, while its hyphens stay.
  EXPECT_EQ(ReportPath("out", "QV2-0001", "2027-01-01T08:00:00Z", "xml", none),
            std::filesystem::path("out") / "QV2-0001_2027-01-01T080000Z.xml");
  // No serial reaches another folder, a hidden file or another serial's name.
  std::set<std::string> names;
  // The cases are chosen to collide under simple schemes: turning a slash into an underscore would
  // merge a/b with a_b, and percent-encoding the slash but not the percent sign would merge a/b
  // with a%2Fb.
  for (const std::string serial : {"../x", "a/b", "a_b", "a%2Fb", ".", "..", "a b", "A_B"}) {
    const std::string name = SerialInFileName(serial);
    EXPECT_EQ(name.find('/'), std::string::npos) << serial;
    EXPECT_NE(name.front(), '.') << serial;
    // Inserting into the set reports false for a name already there, which is how two serials
    // sharing a name are caught.
    EXPECT_TRUE(names.insert(name).second) << serial << " shares " << name;
  }
  // A name in use is never written over.
  const std::filesystem::path first = "out/QV2-0001_2027-01-01T080000Z.xml";
  const std::filesystem::path second = "out/QV2-0001_2027-01-01T080000Z_2.xml";
  // Stands in for the look-up on disk. With the plain name and the one ending in _2 both in use,
  // the search has to go on to _3.
  const auto taken = [&](const std::filesystem::path& path) {
    return path == first || path == second;
  };
  EXPECT_EQ(ReportPath("out", "QV2-0001", "2027-01-01T08:00:00Z", "xml", taken),
            std::filesystem::path("out/QV2-0001_2027-01-01T080000Z_3.xml"));
}

}  // namespace
