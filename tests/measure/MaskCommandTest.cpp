// quorva-measure mask: a reference curve from the JSON reports of twenty simulated units that
// differ as real ones do, checked against the units' own mean and deviation; the plan that names
// it passes those twenty and fails a unit with a 2 dB notch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/measure/PlanTestSupport.h"

namespace {

using json = nlohmann::json;

// The number of simulated units, and also the n of the mean and of the sample deviation below. The
// seeds run from 1 to this number.
constexpr int Units = 20;
constexpr double SpreadDb = 0.25;
// This and FloorDb repeat the --k 3 and --floor 0.5 given to the command as text; change them
// together, or the expected tolerances no longer belong to the curve.
constexpr double K = 3.0;
constexpr double FloorDb = 0.5;
constexpr int Level = 80;

// The seed tells the units apart. The test counts on the same seed giving the same unit again,
// since it compares later runs with levels taken from the first ones. `faults` is a copy, so the
// spread can be added to whatever the caller sets.
QProcessEnvironment SpreadUnit(int seed,
                               std::vector<std::pair<const char*, std::string>> faults = {}) {
  faults.emplace_back("QUORVA_SIM_UNIT_SPREAD", std::to_string(SpreadDb));
  return Unit("default", seed, faults);
}

// Result i belongs to seed first + i. The serials differ because mask accepts a unit's serial only
// once.
std::vector<MeasureRun> RunUnits(const std::string& plan, int first, int count) {
  std::vector<UnitRun> runs;
  for (int seed = first; seed < first + count; ++seed)
    runs.push_back({{"run", QString::fromStdString(plan), "--serial", QString("unit-%1").arg(seed),
                     "--format", "json"},
                    SpreadUnit(seed)});
  return RunAll(runs);
}

// It goes in four stages, each fed by the one before: measure the units, make the curve from their
// reports, run the same units against the curve, then run unit 1 with a notch. `levels`, `means`
// and `tolerances` carry the numbers of the early stages to the last one.
TEST(Mask, FromTwentyGoodUnitsPassesThemAndFailsANotchedOne) {
  const ScratchFolder folder;
  // The units first measured with a mask wide enough for any of them.
  const std::string wide = (folder.Path() / "wide.json").string();
  // The limits lie 20 dB on either side of the stimulus level, because a report of a unit that
  // failed its plan would be refused by mask.
  WriteText(wide, Plan("wide", json::array({SweepStep("sweep", 1, Level, 60, 100)})).dump());
  const std::vector<MeasureRun> measured = RunUnits(wide, 1, Units);
  QStringList arguments = {"mask"};
  // Indexed by frequency first and then by unit, so levels[i][0] is what the unit with seed 1 gave
  // at SweepHz[i].
  std::vector<std::vector<double>> levels(SweepHz.size());
  for (int u = 0; u < Units; ++u) {
    ASSERT_EQ(measured[u].exitCode, ExitPasses) << measured[u].err;
    const std::string report = (folder.Path() / ("unit" + std::to_string(u) + ".json")).string();
    WriteText(report, measured[u].out);
    arguments << QString::fromStdString(report);
    const json points = ParseJson(measured[u].out).at("steps").at(0).at("points");
    for (std::size_t i = 0; i < SweepHz.size(); ++i) levels[i].push_back(points.at(i).at("value"));
  }
  const std::string curveFile = (folder.Path() / "curve.json").string();
  const MeasureRun mask =
      RunMeasure(arguments + QStringList{"--k", "3", "--floor", "0.5", "--output",
                                         QString::fromStdString(curveFile)});
  ASSERT_EQ(mask.exitCode, ExitPasses) << mask.err;
  EXPECT_EQ(mask.out, "");
  EXPECT_TRUE(mask.trace.empty()) << "a mask is made without the device";

  // The curve: the units' mean, and k sample deviations at least the floor.
  const json curve = ParseJson(ReadFileText(curveFile));
  // Fatal, because the loop below reads one point for each frequency.
  ASSERT_EQ(curve.at("points").size(), SweepHz.size());
  std::vector<double> means;
  std::vector<double> tolerances;
  bool floored = false;
  bool widened = false;
  for (std::size_t i = 0; i < SweepHz.size(); ++i) {
    double sum = 0;
    for (double l : levels[i]) sum += l;
    const double mean = sum / Units;
    double squares = 0;
    for (double l : levels[i]) squares += (l - mean) * (l - mean);
    // The divisor is 19, not 20: the sample deviation, not that of a whole population.
    const double deviation = std::sqrt(squares / (Units - 1));
    // With a deviation of 0.1 dB, 3 times that is 0.3 and the floor of 0.5 dB holds; with 0.25 dB
    // the tolerance is 0.75 dB.
    const double tolerance = std::max(K * deviation, FloorDb);
    floored = floored || K * deviation < FloorDb;
    widened = widened || K * deviation > FloorDb;
    const json& point = curve.at("points").at(i);
    EXPECT_EQ(point.at("frequency_hz").get<double>(), SweepHz[i]);
    EXPECT_NEAR(point.at("level_db_spl").get<double>(), mean, 1e-9);
    EXPECT_NEAR(point.at("tolerance_db").get<double>(), tolerance, 1e-9);
    means.push_back(mean);
    tolerances.push_back(tolerance);
  }
  // Without a point where the deviation decides, a curve that used the floor everywhere would pass
  // the checks above.
  EXPECT_TRUE(widened) << "twenty units that differ spread beyond the floor somewhere";

  // A plan that names the curve (its tolerances from the file).
  const std::string plan = (folder.Path() / "plan.json").string();
  // The two zeros are only placeholders: the next line replaces the whole limits object with the
  // reference.
  json sweep = SweepStep("sweep", 1, Level, 0, 0);
  sweep["limits"] = {{"reference", {{"file", "curve.json"}}}};
  WriteText(plan, Plan("masked", json::array({sweep})).dump());
  // These are the seeds the curve was made from. That alone does not make them pass: among 20
  // values one can lie up to 19 / sqrt(20), about 4.2 sample deviations, from the mean, and the
  // tolerance allows 3. Other seeds or another spread may need another K.
  const std::vector<MeasureRun> again = RunUnits(plan, 1, Units);
  for (int u = 0; u < Units; ++u) {
    EXPECT_EQ(again[u].exitCode, ExitPasses) << "unit " << u + 1;
    EXPECT_EQ(ParseJson(again[u].out).at("verdict"), "PASS");
  }

  // Unit 1 with a 2 dB notch at 2000 Hz, half an octave wide.
  const MeasureRun notched =
      RunMeasure({"run", QString::fromStdString(plan), "--serial", "notched", "--format", "json"},
                 SpreadUnit(1, {{"QUORVA_SIM_RESONANCE", "1:2000:-2:0.5"}}), folder.Path());
  EXPECT_EQ(notched.exitCode, ExitUnitFails);
  const json points = ParseJson(notched.out).at("steps").at(0).at("points");
  for (std::size_t i = 0; i < SweepHz.size(); ++i) {
    // The distance from 2000 Hz in octaves, divided by the notch's width of half an octave. The
    // notch takes 2 dB at its centre, 1 dB half an octave away, and at 1000 Hz, where the distance
    // is -2, 2 * 2^-4 = 0.125 dB.
    const double distance = std::log2(SweepHz[i] / 2000) / 0.5;
    const double level = levels[i][0] - 2 * std::pow(2.0, -distance * distance);
    const double lower = means[i] - tolerances[i];
    const double upper = means[i] + tolerances[i];
    const json& point = points.at(i);
    SCOPED_TRACE(SweepHz[i]);
    EXPECT_NEAR(point.at("value").get<double>(), level, 0.02);
    EXPECT_NEAR(point.at("lower").get<double>(), lower, 1e-9);
    // The margin is the way to the nearer limit and turns negative outside: a level of 79 between
    // 79.5 and 80.5 gives min(-0.5, 1.5) = -0.5. The limits come from the curve and must agree to
    // 1e-9, the measured level only to 0.02 dB.
    EXPECT_NEAR(point.at("margin").get<double>(), std::min(level - lower, upper - level), 0.02);
    EXPECT_EQ(point.at("verdict"), level >= lower && level <= upper ? "PASS" : "FAIL");
  }
  // The loop would also be content if its formula and the program both said PASS throughout; this
  // pins the failure to 2000 Hz, which is index 5.
  EXPECT_EQ(points.at(5).at("verdict"), "FAIL") << "the notch's centre";
}

TEST(Mask, RefusesAFailingUnitsReportAndTooFewReports) {
  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  // A lower limit of 90 dB for a stimulus of 80 dB, so that even the ideal unit fails and leaves a
  // report with that verdict.
  WriteText(plan, Plan("tight", json::array({SweepStep("sweep", 1, Level, 90, 100)})).dump());
  const MeasureRun failing =
      RunMeasure({"run", QString::fromStdString(plan), "--serial", "bad", "--format", "json"},
                 Unit("ideal", 1), folder.Path());
  ASSERT_EQ(failing.exitCode, ExitUnitFails);
  const std::string report = (folder.Path() / "bad.json").string();
  WriteText(report, failing.out);
  const QString out = QString::fromStdString((folder.Path() / "curve.json").string());
  const QString bad = QString::fromStdString(report);
  // The report is given twice to reach the two that mask needs, so that the verdict is what gets
  // refused and not the count.
  const MeasureRun refused =
      RunMeasure({"mask", bad, bad, "--k", "3", "--floor", "0.5", "--output", out});
  EXPECT_EQ(refused.exitCode, ExitPlanWrong);
  EXPECT_TRUE(refused.err.starts_with("quorva-measure: " + report + ":1:"));
  EXPECT_NE(refused.err.find("verdict: the unit failed its plan"), std::string::npos);
  // The output is one of the reports. The message must be about that and not about the failed
  // verdict, so the output is checked first.
  const MeasureRun over =
      RunMeasure({"mask", bad, bad, "--k", "3", "--floor", "0.5", "--output", bad});
  EXPECT_EQ(over.exitCode, ExitPlanWrong);
  EXPECT_EQ(over.err, "quorva-measure: the reference curve output '" + report +
                          "' is the report '" + report + "'; nothing is written over it\n");
  EXPECT_EQ(ReadFileText(report), failing.out);
  // Nor the DSP program or the store a run in the same folder would use.
  std::filesystem::copy_file(ProgramPath(), folder.Path() / "Calib102.OUT");
  const std::string program = (folder.Path() / "Calib102.OUT").string();
  // `named` has no closing quote because the expected text below adds it. The runs work in the
  // scratch folder, so that the bare names mean the files there.
  for (const auto& [kept, named] :
       {std::pair<const char*, std::string>{"Calib102.OUT", "the DSP program file '" + program},
        {"quorva-results.sqlite", "the results store 'quorva-results.sqlite"}}) {
    const MeasureRun refusedToo = RunMeasure(
        {"mask", bad, bad, "--k", "3", "--floor", "0.5", "--output", kept}, {}, folder.Path());
    EXPECT_EQ(refusedToo.exitCode, ExitPlanWrong) << kept;
    EXPECT_EQ(refusedToo.err, "quorva-measure: the reference curve output '" + std::string(kept) +
                                  "' is " + named + "'; nothing is written over it\n");
  }
  EXPECT_EQ(ReadFileText(folder.Path() / "Calib102.OUT"), ReadFileText(ProgramPath()));
  // The single report is also a failing one, yet the message must be about the count.
  const MeasureRun one = RunMeasure({"mask", bad, "--k", "3", "--floor", "0.5", "--output", out});
  EXPECT_EQ(one.exitCode, ExitPlanWrong);
  EXPECT_NE(one.err.find("mask needs the reports of at least two good units"), std::string::npos);
  // `out` was the output of the first and the last refused command; neither may leave a curve
  // behind.
  EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
}

TEST(Mask, CountsEachUnitOnceAndRefusesLevelsThatGiveNoUsableCurve) {
  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan, Plan("wide", json::array({SweepStep("sweep", 1, Level, 60, 100)})).dump());
  const MeasureRun good =
      RunMeasure({"run", QString::fromStdString(plan), "--serial", "one", "--format", "json"},
                 Unit("ideal", 1), folder.Path());
  ASSERT_EQ(good.exitCode, ExitPasses) << good.err;
  const std::string first = (folder.Path() / "first.json").string();
  const std::string copy = (folder.Path() / "copy.json").string();
  WriteText(first, good.out);
  WriteText(copy, good.out);
  const QString out = QString::fromStdString((folder.Path() / "curve.json").string());
  // First the same path twice, then the same content under another name. Both must be refused, so
  // a unit is known by the serial in its report and not by its file.
  for (const std::string& second : {first, copy}) {
    const MeasureRun twice =
        RunMeasure({"mask", QString::fromStdString(first), QString::fromStdString(second), "--k",
                    "3", "--floor", "0.5", "--output", out});
    EXPECT_EQ(twice.exitCode, ExitPlanWrong);
    EXPECT_TRUE(twice.err.starts_with("quorva-measure: " + second + ":1:")) << twice.err;
    EXPECT_NE(twice.err.find("identity.serial: unit \"one\" is in " + first + " already"),
              std::string::npos)
        << twice.err;
  }
  // Two units 1000 dB apart: a spread no curve can carry.
  json far = ParseJson(good.out);
  // Both reports get serials of their own, or the second would be refused as a repeated unit
  // before its levels count.
  far["identity"]["serial"] = "far";
  json near = far;
  near["identity"]["serial"] = "near";
  // The levels become 1000 and -1000 dB, the ends of the range allowed for a mean. Their mean is 0
  // and their sample deviation about 1414 dB, so three deviations ask for a tolerance of some 4243
  // dB.
  for (json& point : far["steps"][0]["points"]) point["mean"] = 1000;
  for (json& point : near["steps"][0]["points"]) point["mean"] = -1000;
  const std::string farFile = (folder.Path() / "far.json").string();
  const std::string nearFile = (folder.Path() / "near.json").string();
  WriteText(farFile, far.dump());
  WriteText(nearFile, near.dump());
  const MeasureRun spread =
      RunMeasure({"mask", QString::fromStdString(farFile), QString::fromStdString(nearFile), "--k",
                  "3", "--floor", "0.5", "--output", out});
  EXPECT_EQ(spread.exitCode, ExitPlanWrong);
  EXPECT_NE(spread.err.find("the units' levels give no curve a plan can use (points[0]."
                            "tolerance_db: "),
            std::string::npos)
      << spread.err;
  // And a mean beyond what a level can be is refused where it stands.
  for (json& point : far["steps"][0]["points"]) point["mean"] = 1.7976931348623157e308;
  // The far report now holds the largest finite double, still a valid JSON number. It is refused
  // while the report is read, so the message names the place in the report and not one in the
  // curve.
  WriteText(farFile, far.dump());
  const MeasureRun largest =
      RunMeasure({"mask", QString::fromStdString(farFile), QString::fromStdString(nearFile), "--k",
                  "3", "--floor", "0.5", "--output", out});
  EXPECT_EQ(largest.exitCode, ExitPlanWrong);
  EXPECT_NE(largest.err.find("steps[0].points[0].mean: 1.7976931348623157e+308 lies outside -1000 "
                             "to 1000 dB"),
            std::string::npos)
      << largest.err;
  EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
}

}  // namespace
