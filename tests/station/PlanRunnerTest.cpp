// A plan read from its file and run against a fake measurement whose figures the test sets:
// each point's verdict and margin, repeats, balances, --stop-on-fail, what the observer hears,
// and the text and JUnit reports of it.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Sweep.h"
#include "station/JunitReport.h"
#include "station/PlanReader.h"
#include "station/PlanRunner.h"
#include "station/PointText.h"
#include "station/TextReport.h"
#include "tests/support/TempFolder.h"

namespace {

// RunFake writes the plan to a temporary file, reads it back with ReadPlan and passes it to
// RunPlan together with a scripted measurement, a listening observer and a fixed clock. The fake
// hands out its readings in the order they are asked for, so a test changes the outcome by
// altering single figures of GoodUnit before the run. What comes back holds the result, the calls
// made and the events heard. The last test feeds such a result to the text and JUnit writers and
// reads their output again.
const station::MeasurementRanges Ranges{250.0, 12000.0, 0, 1, 100, 3600000, 100};

// Each tone gives the next of `tones`; each sweep the next of `sweeps`; every call is noted.
class FakeMeasurement : public station::Measurement {
 public:
  // Readings are used up from the front, one per call, whatever the step asks for. Their order
  // must therefore match the plan's steps, repeats included.
  std::vector<station::ToneReadings> tones;
  std::vector<std::vector<double>> sweeps;
  std::vector<std::string> calls;

  station::ToneReadings Tone(const station::ToneStep& step) override {
    calls.push_back("tone " + std::to_string(step.channel));
    // The call is noted before the reading is fetched. When the script has run out, at() throws
    // std::out_of_range, which serves as the failing measurement.
    return tones.at(nextTone_++);
  }
  std::vector<double> Sweep(const station::SweepStep& step) override {
    calls.push_back("sweep " + std::to_string(step.channel));
    return sweeps.at(nextSweep_++);
  }

 private:
  // The positions are part of the object, so a copy made before the run starts at the first
  // reading.
  std::size_t nextTone_ = 0;
  std::size_t nextSweep_ = 0;
};

// Turns each event into one line of text, so that a test can compare the whole sequence, order
// included, with a single vector.
class NotingObserver : public station::RunObserver {
 public:
  std::vector<std::string> heard;
  void RunStarted(const station::RunIdentity& id) override {
    // An end time already set at the start would show up as an extra suffix and break the expected
    // "start SN<7>&".
    heard.push_back("start " + id.serial + (id.endUtc.empty() ? "" : " with an end"));
  }
  void StepFinished(const station::StepResult& step) override {
    heard.push_back("step " + std::to_string(step.index) + " " +
                    (step.verdict == station::Verdict::Pass ? "PASS" : "FAIL"));
  }
  void RunFinished(const station::RunResult& run) override {
    heard.push_back("end " + run.identity.endUtc);
  }
};

// Gives one mask point for each sweep frequency, all with the same two limits. The comma goes in
// front of every point but the first, as JSON allows none after the last.
std::string Mask(double lower, double upper) {
  std::string mask;
  for (double f : analysis::SweepFrequencies)
    mask += std::string(mask.empty() ? "" : ",") + "{\"frequency_hz\":" + std::to_string(f) +
            ",\"lower\":" + std::to_string(lower) + ",\"upper\":" + std::to_string(upper) + "}";
  return "[" + mask + "]";
}

// A tone with limits on all three quantities, a sweep twice on each channel and their balance.
std::string PlanText() {
  // The raw string is interrupted twice to insert the masks. Only "left" limits the standard
  // deviation, so scatter in "right" has no such limit to fail. The balance step names the two
  // sweeps before it.
  return R"({"name": "fake", "program": "P.OUT", "steps": [
    {"name": "tone", "type": "tone", "channel": 1, "frequency_hz": 1500, "level_db": 80,
     "settle_ms": 0, "limits": {"level_db_spl": {"lower": 78, "upper": 82},
       "max_frequency_hz": {"lower": 1490, "upper": 1510}, "distortion_percent": {"upper": 3}}},
    {"name": "left", "type": "sweep", "channel": 1, "level_db": 80, "repeats": 2,
     "limits": {"mask": )" +
         Mask(75, 85) + R"(, "standard_deviation_db": 0.5}},
    {"name": "right", "type": "sweep", "channel": 2, "level_db": 80, "repeats": 2,
     "limits": {"mask": )" +
         Mask(75, 85) + R"(}},
    {"name": "balance", "type": "balance", "steps": ["left", "right"], "limit_db": 1.5}]})";
}

std::vector<double> Flat(double level) {
  return std::vector<double>(analysis::SweepFrequencies.size(), level);
}

struct Ran {
  station::RunResult run;
  std::vector<std::string> calls;
  std::vector<std::string> heard;
};

// The fake is taken by value: the run uses up the copy's readings and the caller's object stays as
// it was. The calls are therefore copied out of the local fake before it goes.
Ran RunFake(FakeMeasurement fake, bool stopOnFail) {
  const TempFolder folder("station_runner");
  const std::string file = (folder.Root() / "plan.json").string();
  // The unnamed stream is flushed and closed at the end of this statement; a named one would still
  // be open when ReadPlan runs.
  std::ofstream(file) << PlanText();
  const station::Plan plan = station::ReadPlan(file, Ranges);
  station::RunIdentity id;
  // The serial holds characters that XML reserves, so the JUnit report has to escape them.
  id.serial = "SN<7>&";
  id.planName = plan.name;
  NotingObserver observer;
  Ran ran;
  // The clock always gives the same instant, which makes the end time in the events predictable.
  ran.run = station::RunPlan(plan, id, fake, observer, {.stopOnFail = stopOnFail},
                             [] { return std::string("2026-12-20T14:00:00Z"); });
  ran.calls = fake.calls;
  ran.heard = observer.heard;
  return ran;
}

FakeMeasurement GoodUnit() {
  FakeMeasurement fake;
  fake.tones = {{80.5, 1500.0, 1.2, {}, {}}};
  // The first two sweeps go to "left", mean 80.1, and the last two to "right", mean 79.6.
  fake.sweeps = {Flat(80.0), Flat(80.2), Flat(79.5), Flat(79.7)};
  return fake;
}

TEST(PlanRun, PassesAGoodUnitWithEveryPointsMarginAndStatistics) {
  const Ran ran = RunFake(GoodUnit(), false);
  ASSERT_EQ(ran.run.verdict, station::Verdict::Pass);
  // Four steps make five calls: each sweep is measured twice, and the balance is worked out from
  // the sweeps without a measurement of its own.
  EXPECT_EQ(ran.calls,
            (std::vector<std::string>{"tone 1", "sweep 1", "sweep 1", "sweep 2", "sweep 2"}));
  EXPECT_EQ(ran.heard,
            (std::vector<std::string>{"start SN<7>&", "step 1 PASS", "step 2 PASS", "step 3 PASS",
                                      "step 4 PASS", "end 2026-12-20T14:00:00Z"}));
  const auto& steps = ran.run.steps;
  ASSERT_EQ(steps.size(), 4u);
  // Tone: 80.5 in 78..82 is 1.5 inside; 1500 Hz 10 inside; 1.2 % 1.8 under 3.
  ASSERT_EQ(steps[0].points.size(), 3u);
  // The margin is the distance to the nearer limit: 82 - 80.5 = 1.5, not 80.5 - 78 = 2.5.
  EXPECT_DOUBLE_EQ(*steps[0].points[0].margin, 1.5);
  EXPECT_DOUBLE_EQ(*steps[0].points[1].margin, 10.0);
  EXPECT_DOUBLE_EQ(*steps[0].points[2].margin, 1.8);
  // Left: readings 80.0 and 80.2: mean 80.1, deviation 0.1414, spread 0.2, margin 4.9.
  ASSERT_EQ(steps[1].points.size(), analysis::SweepFrequencies.size());
  for (const station::PointResult& p : steps[1].points) {
    EXPECT_EQ(p.readings, (std::vector<double>{80.0, 80.2}));
    EXPECT_NEAR(p.statistics.mean, 80.1, 1e-12);
    // This is the sample deviation, divided by n - 1: each reading is 0.1 from the mean, so sqrt(2
    // * 0.01 / 1) = 0.1414, the same as 0.2 / sqrt(2).
    EXPECT_NEAR(p.statistics.standardDeviation, 0.2 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(p.statistics.spread, 0.2, 1e-12);
    // The upper limit is the nearer one: 85 - 80.1 = 4.9 against 80.1 - 75 = 5.1.
    EXPECT_NEAR(*p.margin, 4.9, 1e-12);
  }
  // Balance: 80.1 - 79.6 = 0.5 against 1.5: margin 1.0, at all eleven frequencies.
  ASSERT_EQ(steps[3].points.size(), analysis::SweepFrequencies.size());
  for (const station::PointResult& p : steps[3].points) {
    EXPECT_EQ(p.quantity, station::Quantity::LevelDifferenceDb);
    EXPECT_NEAR(p.statistics.mean, 0.5, 1e-12);
    EXPECT_NEAR(*p.margin, 1.0, 1e-12);
  }
}

TEST(PlanRun, FailsAScatteredSweepAndAnImbalanceAndGoesOnWithoutStopOnFail) {
  FakeMeasurement fake = GoodUnit();
  // Left repeats 80 and 81.5 at 250 Hz only: deviation 1.06 above 0.5; the balance there
  // (80.75 - 79.6 = 1.15) still passes. Right at 10 kHz reads 77: imbalance 80.1 - 77 = 3.1.
  fake.sweeps[1][0] = 81.5;
  // Both right sweeps get the same 77, which is still inside the mask of 75 to 85, so at this
  // frequency only the balance fails.
  fake.sweeps[2].back() = 77.0;
  fake.sweeps[3].back() = 77.0;
  const Ran ran = RunFake(fake, false);
  ASSERT_EQ(ran.run.verdict, station::Verdict::Fail);
  // A start, four steps and an end: the failing second step did not cut the run short.
  EXPECT_EQ(ran.heard.size(), 6u);
  const auto& left = ran.run.steps[1].points;
  EXPECT_EQ(left[0].verdict, station::Verdict::Fail);
  EXPECT_NEAR(left[0].statistics.standardDeviation, 1.5 / std::sqrt(2.0), 1e-12);
  // The margin measures the mask alone and stays positive here, so a verdict cannot be derived
  // from the margin's sign.
  EXPECT_NEAR(*left[0].margin, 85.0 - 80.75, 1e-12) << "inside its mask, failing on scatter";
  for (std::size_t i = 1; i < left.size(); ++i) EXPECT_EQ(left[i].verdict, station::Verdict::Pass);
  const auto& balance = ran.run.steps[3].points;
  EXPECT_EQ(balance.back().verdict, station::Verdict::Fail);
  // The margin is 1.5 - 3.1 = -1.6; a negative margin tells how far the limit is exceeded.
  EXPECT_NEAR(*balance.back().margin, 1.5 - 3.1, 1e-12);
  EXPECT_EQ(balance.front().verdict, station::Verdict::Pass);
}

TEST(PlanRun, StopsAtTheFirstFailingStepWithStopOnFail) {
  FakeMeasurement fake = GoodUnit();
  fake.tones[0].distortionPercent = 3.4;  // 0.4 above its limit
  const Ran ran = RunFake(fake, true);
  EXPECT_EQ(ran.run.verdict, station::Verdict::Fail);
  // No sweep was asked for after the failing tone. The observer still hears the end of the run.
  EXPECT_EQ(ran.calls, (std::vector<std::string>{"tone 1"}));
  EXPECT_EQ(ran.heard,
            (std::vector<std::string>{"start SN<7>&", "step 1 FAIL", "end 2026-12-20T14:00:00Z"}));
  ASSERT_EQ(ran.run.steps.size(), 1u);
  EXPECT_NEAR(*ran.run.steps[0].points[2].margin, -0.4, 1e-12);
  // The steps it did not measure, as the reports list them.
  std::vector<std::string> notRun;
  // Each skipped step keeps its number from the plan, counted from 1, so the list starts at 2. The
  // balance is in it too, although it would have measured nothing.
  for (const station::StepNotRun& step : ran.run.notRun)
    notRun.push_back(std::to_string(step.index) + " " + step.name + " " +
                     station::StepKindName(step.kind));
  EXPECT_EQ(notRun,
            (std::vector<std::string>{"2 left sweep", "3 right sweep", "4 balance balance"}));
  // The option alone skips nothing: when every step passes, the list stays empty.
  EXPECT_TRUE(RunFake(GoodUnit(), true).run.notRun.empty());
}

TEST(PlanRun, AFailedMeasurementEndsTheRunWithoutAVerdictOrItsEnd) {
  FakeMeasurement fake = GoodUnit();
  // One sweep is left, so the second repeat asks for index 1 of a list of size 1. The exception
  // must come out through RunPlan unchanged, and RunFake then returns no result at all.
  fake.sweeps.resize(1);  // the second left sweep throws
  EXPECT_THROW(RunFake(fake, false), std::out_of_range);
}

// The text report's lines that carry a point: those with a verdict at their end, marked or not.
std::vector<std::string> PointLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Two blanks before the word keep out the summary line, where "VERDICT: FAIL" has only one, and
  // the heading, which starts with "FAILING".
  for (std::string line; std::getline(in, line);)
    if (line.find("  PASS") != std::string::npos || line.find("  FAIL") != std::string::npos)
      lines.push_back(line);
  return lines;
}

TEST(Reports, LeadWithTheFailingPointsWorstFirstAndMarkEveryOne) {
  FakeMeasurement fake = GoodUnit();
  fake.tones[0].levelDbSpl = 77.25;              // 0.75 under
  // Both repeats are changed, so the mean at index 4 is 74 itself. The balance there is 80.1 - 74
  // = 6.1 against 1.5, a margin of -4.6, while "right" misses its lower limit of 75 by 1.
  fake.sweeps[2][4] = fake.sweeps[3][4] = 74.0;  // right at 1500 Hz 1 under; imbalance 6.1
  // The run must go on after the tone fails, or the other two failing points would never be
  // measured.
  const Ran ran = RunFake(fake, false);
  std::ostringstream text;
  station::WriteTextReport(text, ran.run);
  std::vector<std::string> marked;
  for (const std::string& line : PointLines(text.str())) {
    const bool fails = line.find("FAIL") != std::string::npos;
    // Comparing the two conditions checks both directions: a failing line has to carry both marks,
    // and a passing line must not carry the pair.
    EXPECT_EQ(line.starts_with(">>> ") && line.ends_with(" <<<"), fails) << line;
    if (fails) marked.push_back(line);
  }
  ASSERT_EQ(marked.size(), 3u);
  // In the body the points follow the plan, so the tone comes first although its -0.75 is the
  // mildest of the three failures.
  EXPECT_NE(marked[0].find("77.25"), std::string::npos);
  EXPECT_NE(marked[0].find("-0.75"), std::string::npos);
  EXPECT_NE(text.str().find("VERDICT: FAIL (3 points fail)"), std::string::npos);
  // Before anything else: the same three, by margin from the most negative.
  std::istringstream lines(text.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "FAILING: 3 points fail, worst first");
  std::vector<double> margins;
  for (int i = 0; i < 3 && std::getline(lines, line); ++i) {
    const std::size_t at = line.rfind("(margin ");
    // Without this check a missing text would give npos, and adding 8 to it would wrap round to a
    // small, wrong position.
    ASSERT_NE(at, std::string::npos) << line;
    // The searched text is 8 characters long, so the number starts at at + 8; stod stops by itself
    // at the first character that does not belong to it.
    margins.push_back(std::stod(line.substr(at + 8)));
  }
  // Ascending order means the most negative first: -4.6, -1, -0.75.
  EXPECT_TRUE(std::is_sorted(margins.begin(), margins.end()));
  EXPECT_NE(std::find(margins.begin(), margins.end(), -0.75), margins.end());

  const std::string xml = station::JunitXml(ran.run);
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "junit.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr) << xml;
  xmlXPathContextPtr context = xmlXPathNewContext(doc);
  // Counts the nodes an XPath expression finds. The node set can be null when nothing matches,
  // which counts as 0, and the number is taken before the result object is freed.
  const auto count = [&](const char* path) {
    xmlXPathObjectPtr found =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context);
    const int n = found->nodesetval ? found->nodesetval->nodeNr : 0;
    xmlXPathFreeObject(found);
    return n;
  };
  EXPECT_EQ(count("/testsuites/testsuite/testcase"), 4);
  EXPECT_EQ(count("//testcase[@name='tone']/failure"), 1);
  EXPECT_EQ(count("//testcase[@name='left']/failure"), 0);
  EXPECT_EQ(count("//testcase[@name='right']/failure"), 1);
  EXPECT_EQ(count("//testcase[@name='balance']/failure"), 1);
  // The parser has already resolved the escapes, so the comparison is with the serial as it was
  // given, which shows that it survives the way through the report.
  EXPECT_EQ(count("//property[@name='serial' and @value='SN<7>&']"), 1);
  // The failures are counted in steps, one test case for each: tone, right and balance.
  EXPECT_EQ(count("/testsuites/testsuite[@failures='3' and @tests='4' and @skipped='0']"), 1);
  // The context refers to the document, so it is released first, and count must not be called
  // after this.
  xmlXPathFreeContext(context);
  xmlFreeDoc(doc);
}

}  // namespace
