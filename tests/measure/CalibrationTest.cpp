// The calibrator check on the simulated bench, on both engines of the results store: the offset it
// finds against the microphone deviation set, its refusals, its record; the levels of later tones,
// sweeps and runs calibrated by it and naming it; plans that require a younger check; correction
// curves applied as interpolated and malformed ones refused before the device.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "station/UtcTime.h"
#include "store/ResultsStore.h"
#include "tests/measure/PlanTestSupport.h"
#include "tests/store/StoreEngines.h"

namespace {

using json = nlohmann::json;

// A check that was made but refused exits with 6, while a plan whose age limit no check meets
// exits with 7 before any device call, so the tests tell the two refusals apart by the code alone.
constexpr int ExitCalibrationRefused = 6;
constexpr int ExitCalibrationRequired = 7;
// The bench's microphone 1 reads this much low; the calibrator plays this level at this frequency.
constexpr double DeviationDb = -0.8;
// The same 94 dB stands as text in CalibratorSetting and in the --reference-level that Calibrate
// passes. Change all three together, or the expected offset, 94 - 93.2 = 0.8 dB, no longer
// follows.
constexpr double CalibratorDb = 94.0;
// DeviationDb as text for the simulator, microphone first. It must agree with the number above,
// from which the tests work out what the check should find.
constexpr const char* DeviationSetting = "1:-0.8";
constexpr const char* CalibratorSetting = "1:94:1000";
// In dB. It is far below the 0.8 dB deviation, so a measurement that left the offset out, reading
// 89.2 for a tone of 90, would fail.
constexpr double Tolerance = 0.02;
// A tone on a bin (256 · 24000 / 8192 Hz), which the ideal model reads at its level.
constexpr double BinToneHz = 750.0;
// The tone and sweep command lines spell this level out as "90", so a change here has to be made
// there too.
constexpr int ToneDb = 90;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Without a calibrator, or with a null deviation, the variable is left out of the settings rather
// than set to an empty text, so each test states just the conditions that it needs.
QProcessEnvironment Bench(const char* model, bool calibrator, const char* deviation) {
  std::vector<std::pair<const char*, std::string>> settings;
  if (calibrator) settings.emplace_back("QUORVA_SIM_CALIBRATOR", CalibratorSetting);
  if (deviation != nullptr) settings.emplace_back("QUORVA_SIM_MIC_OFFSET", deviation);
  return Unit(model, 7, settings);
}

// Checks microphone 1 with a fixed serial, operator and station, which the tests expect back from
// the store. The options in `more` go at the end, so a case can add one such as --offset-limit
// without repeating the rest. The exit code is left to the caller, since some callers expect a
// refusal.
MeasureRun Calibrate(const std::string& store, const QProcessEnvironment& bench,
                     const QStringList& more = {}) {
  QStringList arguments = {"calibrate",
                           "--mic",
                           "1",
                           "--reference-level",
                           "94",
                           "--store",
                           Q(store),
                           "--program",
                           Q(ProgramPath()),
                           "--format",
                           "json",
                           "--calibrator-serial",
                           "CAL-200 4471",
                           "--operator",
                           "Ana",
                           "--station",
                           "B3"};
  arguments += more;
  return RunMeasure(arguments, bench);
}

// Lower-case hex, as the reports and the store give a curve's digest. It is worked out from the
// text that the test itself wrote, so the expected value does not come from the program being
// tested.
std::string Sha256Of(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// The store's only run's tone spectra: each read back bit for bit as the run's JSON report gave it,
// and kept as `packing` names it, with the offset `offsetDb` where it is the recording.
void ExpectSpectraKeptAs(const FreshStore& fresh, const json& report, const std::string& packing,
                         std::optional<double> offsetDb) {
  // back() needs at least one run in the list, so a caller has to assert that its run succeeded
  // before it comes here.
  const auto stored = fresh.Open()->FindRun(fresh.Open()->ListRuns({}).back().id);
  // A failed ASSERT in this helper leaves the helper only; the calling test is marked as failed
  // but goes on.
  ASSERT_TRUE(stored);
  // The loop indexes the report by the stored step's number, and operator[] on a const JSON array
  // does not check its range, so unequal counts must stop here.
  ASSERT_EQ(stored->result.steps.size(), report["steps"].size());
  // Compared with == and no tolerance: the spectrum rebuilt from the store must give the same
  // doubles as those parsed from the report, so a rounding on either way shows up.
  for (std::size_t i = 0; i < stored->result.steps.size(); ++i) {
    EXPECT_EQ(stored->result.steps[i].spectrum,
              report["steps"][i]["spectrum_db_spl"].get<std::vector<double>>());
  }
  // The table is queried directly, because equal spectra say nothing about how they were packed.
  const std::vector<store::SqlRow> rows =
      fresh.OwnerConnection()->Query("SELECT packing, offset_db FROM step_spectrum");
  // Without this, an empty table would pass the loop below with nothing compared.
  ASSERT_FALSE(rows.empty());
  for (const store::SqlRow& row : rows) {
    EXPECT_EQ(row.at(0), store::SqlValue(packing));
    // Without an offset the column must hold the empty value, not 0.0: a recording that no check
    // applies to is kept apart from one shifted by 0 dB.
    EXPECT_EQ(row.at(1), offsetDb ? store::SqlValue(*offsetDb) : store::SqlValue(std::monostate{}));
  }
}

// The step's only limit is a lower bound of 0 dB, which 89.2 and 90 both meet by far. A run's exit
// code therefore does not hinge on the offset, and the tests compare the level themselves.
json ToneAt750(const std::string& name) {
  return ToneStep(name, 1, BinToneHz, ToneDb, {{"level_db_spl", {{"lower", 0}}}});
}

// Each TEST_P runs once per store engine. Within one test, Fresh() keeps giving the same store, so
// checks and runs pile up there and later commands see what earlier ones left.
class Calibration : public StoreEngineTest {};

TEST_P(Calibration, FindsTheDeviationSetAndKeepsTheCheckOnBothModels) {
  // Both models write to the same store, so on the second pass a passing check is already there.
  // LatestPassingCheck must then give the newer one, which the comparison of ids below proves.
  for (const char* model : {"ideal", "default"}) {
    SCOPED_TRACE(model);
    const MeasureRun run = Calibrate(Fresh().Location(), Bench(model, true, DeviationSetting));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json check = ParseJson(run.out);
    // The offset is what has to be added to a reading. The bench reads 94 - 0.8 = 93.2 dB for the
    // calibrator's 94, so the offset comes out as +0.8, the deviation with its sign turned.
    EXPECT_NEAR(check["offset_db"].get<double>(), -DeviationDb, Tolerance);
    EXPECT_NEAR(check["level_read_db_spl"].get<double>(), CalibratorDb + DeviationDb, Tolerance);
    EXPECT_LE(check["spread_db"].get<double>(), 0.1);
    EXPECT_TRUE(check["passed"].get<bool>());
    // No tone is played: the device is opened, recorded five times and closed.
    EXPECT_EQ(Recordings(run.trace), 5);
    // rfind from position 0 can match only at the start of the call, so a result other than 0
    // means that the prefix is absent. The prefix covers first numbers beginning with 1; the 201
    // that goes with a recording stays allowed.
    for (const std::string& call : run.trace) EXPECT_NE(call.rfind("QV_DSPFuncTx 1", 0), 0u);

    const auto kept = Fresh().Open()->LatestPassingCheck(1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, check["check"].get<std::int64_t>());
    EXPECT_EQ(kept->microphone, 1);
    EXPECT_EQ(kept->checkedAtUtc, check["checked_at_utc"].get<std::string>());
    EXPECT_DOUBLE_EQ(kept->referenceLevelDb, CalibratorDb);
    EXPECT_DOUBLE_EQ(kept->frequencyHz, 1000.0);
    EXPECT_EQ(kept->readings.size(), 5u);
    // The offset is optional in a record, and value() throws if the check was kept without one,
    // which also fails the test.
    EXPECT_DOUBLE_EQ(kept->offsetDb.value(), check["offset_db"].get<double>());
    EXPECT_EQ(kept->calibratorSerial, "CAL-200 4471");
    EXPECT_EQ(kept->operatorName, "Ana");
    EXPECT_EQ(kept->station, "B3");
  }
}

// Each case is refused for a different cause or bench, yet all exit with the same code, still
// print their JSON and leave a record. They share one store, so the newest record has to be
// matched to the check just made by its id.
TEST_P(Calibration, RefusesWithoutACalibratorWithASpreadAndBeyondTheLimitAndKeepsTheCheck) {
  // A calibrator barely above the default model's noise reads differently each time.
  const QProcessEnvironment faint = Unit("default", 7, {{"QUORVA_SIM_CALIBRATOR", "1:10:1000"}});
  struct Case {
    const char* name;
    QProcessEnvironment bench;
    QStringList more;
    const char* refusal;
  };
  // The deviation gives an offset of 0.8 dB, which passes the program's own limit in the test
  // above but not the 0.5 set here. The calibrator's 1000 Hz is too far from 1250 to be found, so
  // that case is refused with the same word as a bench without a calibrator.
  const std::vector<Case> cases = {
      {"no calibrator", Bench("ideal", false, DeviationSetting), {}, "no_tone"},
      {"offset above the limit",
       Bench("ideal", true, DeviationSetting),
       {"--offset-limit", "0.5"},
       "offset"},
      {"no tone near the frequency",
       Bench("ideal", true, DeviationSetting),
       {"--frequency", "1250"},
       "no_tone"},
      {"readings that spread", faint, {}, "spread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasureRun run = Calibrate(Fresh().Location(), c.bench, c.more);
    EXPECT_EQ(run.exitCode, ExitCalibrationRefused) << run.err;
    EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
    const json check = ParseJson(run.out);
    EXPECT_EQ(check["refusal"], c.refusal);
    EXPECT_FALSE(check["passed"].get<bool>());
    const std::vector<station::CalibrationRecord> kept = Fresh().Open()->Calibrations();
    // back() needs a record to exist. Calibrations() lists refused checks as well, newest last,
    // whereas LatestPassingCheck at the end must pass over them all.
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().id, check["check"].get<std::int64_t>());
    EXPECT_FALSE(kept.back().passed);
  }
  // None of them is ever applied.
  EXPECT_FALSE(Fresh().Open()->LatestPassingCheck(1));
}

// One check is followed by two runs, a tone and a sweep on the same store, and each must name it.
// The order matters: ExpectSpectraKeptAs expects a store with a single run, so it is called before
// the second one.
TEST_P(Calibration, ARunAfterTheCheckReadsTrueLevelsAndNamesTheCheckInEveryReport) {
  const MeasureRun calibrated =
      Calibrate(Fresh().Location(), Bench("ideal", true, DeviationSetting));
  ASSERT_EQ(calibrated.exitCode, 0) << calibrated.err;
  const json check = ParseJson(calibrated.out);
  const std::int64_t id = check["check"].get<std::int64_t>();
  const std::string date = check["checked_at_utc"].get<std::string>();
  // One wording for three outputs: the JUnit file, the HTML report and the plain text must all
  // contain it, in a form such as "check 1 of 2026-01-05T08:00:00Z".
  const std::string named = "check " + std::to_string(id) + " of " + date;

  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan, Plan("calibrated", json::array({ToneAt750("tone")})).dump());
  const std::string junit = (folder.Path() / "run.xml").string();
  const std::string html = (folder.Path() / "run.html").string();
  // The deviation stays while the calibrator is gone. A 90 dB tone now reads 89.2 on this bench,
  // and only the stored offset of about 0.8 dB brings it back to 90.
  const QProcessEnvironment bench = Bench("ideal", false, DeviationSetting);
  const MeasureRun run =
      RunMeasure({"run", Q(plan), "--serial", "U1", "--store", Q(Fresh().Location()), "--format",
                  "json", "--junit", Q(junit), "--report", Q(html)},
                 bench, folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json report = ParseJson(run.out);
  EXPECT_NEAR(report["steps"][0]["points"][0]["value"].get<double>(), ToneDb, Tolerance)
      << report["steps"][0]["points"][0].dump();
  // Its spectrum is kept as the recording and the check's offset.
  ExpectSpectraKeptAs(Fresh(), report, "recorded_words", check["offset_db"].get<double>());
  ASSERT_EQ(report["identity"]["calibrations"].size(), 1u);
  EXPECT_EQ(report["identity"]["calibrations"][0]["check"], id);
  EXPECT_EQ(report["identity"]["calibrations"][0]["checked_at_utc"], date);
  EXPECT_NE(ReadFileText(junit).find(named), std::string::npos);
  EXPECT_NE(ReadFileText(html).find(named), std::string::npos);

  const MeasureRun text = RunMeasure(
      {"run", Q(plan), "--serial", "U2", "--store", Q(Fresh().Location())}, bench, folder.Path());
  EXPECT_NE(text.out.find("microphone 1: " + named), std::string::npos) << text.out;

  const auto store = Fresh().Open();
  const std::vector<store::RunSummary> runs = store->ListRuns({});
  ASSERT_EQ(runs.size(), 2u);
  // Either run would do, since both were calibrated by the same check, so this does not depend on
  // the order of the list.
  const auto stored = store->FindRun(runs.front().id);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->result.identity.calibrations.size(), 1u);
  EXPECT_EQ(stored->result.identity.calibrations[0].id, id);

  // The tone and the sweep apply it too, to levels only.
  const MeasureRun tone = RunMeasure(
      {"tone", "--channel", "1", "--frequency", "750", "--level", "90", "--settle-ms", "0",
       "--format", "json", "--program", Q(ProgramPath()), "--store", Q(Fresh().Location())},
      bench, folder.Path());
  ASSERT_EQ(tone.exitCode, 0) << tone.err;
  const json toneOut = ParseJson(tone.out);
  EXPECT_NEAR(toneOut["stimulus_level_db_spl"].get<double>(), ToneDb, Tolerance);
  // The offset must not move the peak. Exact equality works because 256 · 24000 / 8192 is 750 with
  // nothing to round.
  EXPECT_EQ(toneOut["max_frequency_hz"], BinToneHz);
  EXPECT_EQ(toneOut["calibration"]["check"], id);
  const MeasureRun sweep =
      RunMeasure({"sweep", "--channel", "1", "--level", "90", "--settle-ms", "0", "--format", "csv",
                  "--program", Q(ProgramPath()), "--store", Q(Fresh().Location())},
                 bench, folder.Path());
  ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
  const std::vector<std::string> rows = SplitLines(sweep.out);
  // One header row and one row for each of the sweep's 11 frequencies.
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_NE(rows[0].find("calibration_check"), std::string::npos);
  // Row 3 holds the third frequency, 750 Hz. The commas around the id and the date make them whole
  // fields, so that an id of 1 cannot match inside 11.
  EXPECT_NE(rows[3].find("," + std::to_string(id) + "," + date + ","), std::string::npos);
  EXPECT_EQ(rows[3].substr(0, rows[3].find(',')), "750");
  // stod stops at the comma that ends the second field, so just the level is read.
  EXPECT_NEAR(std::stod(rows[3].substr(rows[3].find(',') + 1)), ToneDb, Tolerance);
}

// Nothing was calibrated in this store, so the rows must hold no offset, while the packing is the
// same as after a check. With two steps of the same tone, the helper also checks that each
// spectrum comes back at its own step's index.
TEST_P(Calibration, AnUncalibratedRunOfANoisyUnitKeepsItsSpectraAsTheirRecordings) {
  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan,
            Plan("uncalibrated", json::array({ToneAt750("left"), ToneAt750("again")})).dump());
  const MeasureRun run = RunMeasure(
      {"run", Q(plan), "--serial", "U1", "--store", Q(Fresh().Location()), "--format", "json"},
      Unit("default", 3), folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectSpectraKeptAs(Fresh(), ParseJson(run.out), "recorded_words", std::nullopt);
}

// The store is empty at first and then holds one old check. Each refusal must leave an empty
// trace, which shows that the age is judged before the device is opened.
TEST_P(Calibration, APlanRequiringAYoungerCheckRefusesBeforeAnyDeviceCall) {
  const ScratchFolder folder;
  // Writes the plan anew to the same path and runs it. The store is shared between the calls, so a
  // check added between two of them is seen by the second.
  const auto plan = [&](const json& calibration) {
    json p = Plan("aged", json::array({ToneAt750("tone")}));
    p["calibration"] = calibration;
    const std::string file = (folder.Path() / "plan.json").string();
    WriteText(file, p.dump());
    return RunMeasure({"run", Q(file), "--serial", "U1", "--store", Q(Fresh().Location())},
                      Bench("ideal", false, nullptr), folder.Path());
  };
  // Without any check.
  const MeasureRun none = plan({{"max_age_hours", 24}});
  EXPECT_EQ(none.exitCode, ExitCalibrationRequired) << none.err;
  EXPECT_TRUE(none.trace.empty());
  EXPECT_NE(none.err.find("microphone 1 needs a passing calibrator check no older than 24 hours"),
            std::string::npos)
      << none.err;

  // Put straight into the store, because a check made by the command would bear the current time.
  // The values fit together as in a real one: 94 - 93.2 = 0.8.
  station::CalibrationRecord old;
  old.microphone = 1;
  old.checkedAtUtc = "2026-01-05T08:00:00Z";
  old.referenceLevelDb = CalibratorDb;
  old.frequencyHz = 1000;
  old.readings = {93.2, 93.2, 93.2};
  old.offsetDb = 0.8;
  old.passed = true;
  const std::int64_t id = Fresh().Open()->AddCalibration(old);
  struct Case {
    const char* name;
    json calibration;
    const char* limit;
  };
  // A limit under microphone_1 goes before the plan's own. In the last case the message must
  // therefore speak of 1.5 hours and not of 30 days.
  const std::vector<Case> cases = {
      {"every microphone", {{"max_age_hours", 24}}, "24 hours"},
      {"its own", {{"microphone_1", {{"max_age_days", 7}}}}, "7 days"},
      {"its own before the plan's",
       {{"max_age_days", 30}, {"microphone_1", {{"max_age_hours", 1.5}}}},
       "1.5 hours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasureRun run = plan(c.calibration);
    EXPECT_EQ(run.exitCode, ExitCalibrationRequired) << run.err;
    EXPECT_TRUE(run.trace.empty());
    EXPECT_NE(run.err.find(std::string("microphone 1 needs a passing calibrator check no older "
                                       "than ") +
                           c.limit),
              std::string::npos)
        << run.err;
    // Unlike the refusal on an empty store, this one also names the check that was found but is
    // too old.
    EXPECT_NE(run.err.find("check " + std::to_string(id) + " of 2026-01-05T08:00:00Z"),
              std::string::npos)
        << run.err;
  }
  // A check as old as a year is young enough for a plan that allows it.
  const MeasureRun allowed = plan({{"max_age_days", 3650}});
  // Plan, bench and check are the same as in the refusals above, so those came from the age limit
  // alone.
  EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
}

// A check dated after now, beyond a clock's skew, has no age a plan could judge: a plan that
// limits the age refuses it by name, and a tone applies the latest check before it.
TEST_P(Calibration, ACheckFromTheFutureSatisfiesNoAgeLimitAndIsNotApplied) {
  station::CalibrationRecord check;
  check.microphone = 1;
  check.referenceLevelDb = CalibratorDb;
  check.frequencyHz = 1000;
  check.readings = {93.2, 93.2, 93.2};
  check.offsetDb = 0.8;
  check.passed = true;
  check.checkedAtUtc = "2026-01-05T08:00:00Z";
  const std::int64_t past = Fresh().Open()->AddCalibration(check);
  // The same record with only its date changed, to a day from now. The time is cut to whole
  // seconds before it becomes text, like the other dates in the store.
  check.checkedAtUtc =
      station::UtcText(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
                       std::chrono::days(1));
  const std::int64_t future = Fresh().Open()->AddCalibration(check);

  const ScratchFolder folder;
  json p = Plan("aged", json::array({ToneAt750("tone")}));
  // This limit would accept the past check, as it accepts an equally old one in the test before.
  // The refusal must therefore come from the newer check, whose date `check` still holds when the
  // message is compared.
  p["calibration"] = {{"max_age_days", 3650}};
  const std::string file = (folder.Path() / "plan.json").string();
  WriteText(file, p.dump());
  const QProcessEnvironment bench = Bench("ideal", false, nullptr);
  const MeasureRun run = RunMeasure(
      {"run", Q(file), "--serial", "U1", "--store", Q(Fresh().Location())}, bench, folder.Path());
  EXPECT_EQ(run.exitCode, ExitCalibrationRequired) << run.err;
  EXPECT_TRUE(run.trace.empty());
  EXPECT_NE(run.err.find("check " + std::to_string(future) + " of " + check.checkedAtUtc),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("in the future"), std::string::npos) << run.err;

  const MeasureRun tone = RunMeasure(
      {"tone", "--channel", "1", "--frequency", "750", "--level", "90", "--settle-ms", "0",
       "--format", "json", "--program", Q(ProgramPath()), "--store", Q(Fresh().Location())},
      bench, folder.Path());
  ASSERT_EQ(tone.exitCode, 0) << tone.err;
  EXPECT_EQ(ParseJson(tone.out)["calibration"]["check"], past);
}

// The curve is given to a tone by --correction and to a run by its plan. Both must shift the level
// by the same interpolated amount and report the digest of the same text.
TEST_P(Calibration, TheMicrophonesCorrectionCurveIsAppliedAsInterpolatedAndNamed) {
  const ScratchFolder folder;
  // The text holds what the reader has to cope with: a quoted heading, a comment line with a star,
  // and columns parted by a tab in one row and by spaces in the next. Two points remain, -1 dB at
  // 500 Hz and +1 dB at 1000 Hz.
  const std::string curveText =
      "\"Sens Factor =-0.7dB, SERNO: 7001234\"\n* frequency, correction\n500\t-1.0\n1000  1.0\n";
  // Beside the plan, which names it from its own folder, not the working directory.
  const std::filesystem::path plans = folder.Path() / "plans";
  std::filesystem::create_directory(plans);
  const std::string curve = (plans / "mic1.txt").string();
  WriteText(curve, curveText);
  // Linear in dB over log frequency between 500 and 1000 Hz.
  const double expected = -1.0 + 2.0 * std::log(BinToneHz / 500.0) / std::log(2.0);
  const QProcessEnvironment bench = Bench("ideal", false, nullptr);

  const MeasureRun tone = RunMeasure(
      {"tone", "--channel", "1", "--frequency", "750", "--level", "90", "--settle-ms", "0",
       "--format", "json", "--program", Q(ProgramPath()), "--correction", Q("1:" + curve)},
      bench, folder.Path());
  ASSERT_EQ(tone.exitCode, 0) << tone.err;
  const json toneOut = ParseJson(tone.out);
  EXPECT_NEAR(toneOut["stimulus_level_db_spl"].get<double>(), ToneDb + expected, Tolerance);
  EXPECT_EQ(toneOut["correction"]["sha256"], Sha256Of(curveText));
  // No store in the folder: none is read, none is made, and the output says so.
  EXPECT_EQ(toneOut["calibration"], nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "quorva-results.sqlite"));

  json p = Plan("corrected", json::array({ToneAt750("tone")}));
  // Just the file's name: it is found beside the plan, in `plans`, while the program runs in the
  // folder above, which has no mic1.txt.
  p["calibration"] = {{"microphone_1", {{"correction", "mic1.txt"}}}};
  const std::string file = (plans / "plan.json").string();
  WriteText(file, p.dump());
  const MeasureRun run = RunMeasure(
      {"run", Q(file), "--serial", "U1", "--store", Q(Fresh().Location()), "--format", "json"},
      bench, folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json report = ParseJson(run.out);
  EXPECT_NEAR(report["steps"][0]["points"][0]["value"].get<double>(), ToneDb + expected, Tolerance);
  ASSERT_EQ(report["identity"]["corrections"].size(), 1u);
  EXPECT_EQ(report["identity"]["corrections"][0]["sha256"], Sha256Of(curveText));
  // A spectrum a curve corrected is kept as its recording, with the curve's file.
  ExpectSpectraKeptAs(Fresh(), report, "recorded_words", std::nullopt);
  // Exactly one row, with the whole file byte for byte, heading and comment included. Its key in
  // the report is the digest of these bytes, so storing a trimmed or parsed form would no longer
  // match it.
  EXPECT_EQ(Fresh().OwnerConnection()->Query("SELECT sha256, file_bytes FROM correction_file"),
            (std::vector<store::SqlRow>{
                {Sha256Of(curveText), store::Blob{{curveText.begin(), curveText.end()}}}}));
  const auto stored = Fresh().Open()->FindRun(Fresh().Open()->ListRuns({}).front().id);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->result.identity.corrections.size(), 1u);
  EXPECT_EQ(stored->result.identity.corrections[0].sha256, Sha256Of(curveText));
}

// The plain TESTs further down do not use the fixture's store, so they run once and not per
// engine.
INSTANTIATE_TEST_SUITE_P(BothEngines, Calibration,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

TEST(CorrectionFiles, AMalformedOneIsRefusedWithItsLineBeforeTheDevice) {
  const ScratchFolder folder;
  const std::string curve = (folder.Path() / "bad.txt").string();
  WriteText(curve, "* maker's file\n100 -1\n1000 dB\n");
  const QProcessEnvironment bench = Bench("ideal", false, nullptr);
  const MeasureRun tone =
      RunMeasure({"tone", "--channel", "1", "--frequency", "750", "--level", "90", "--settle-ms",
                  "0", "--program", Q(ProgramPath()), "--correction", Q("1:" + curve)},
                 bench, folder.Path());
  EXPECT_EQ(tone.exitCode, ExitPlanWrong);
  EXPECT_NE(tone.err.find("line 3"), std::string::npos) << tone.err;
  EXPECT_TRUE(tone.trace.empty());

  const std::string file = (folder.Path() / "plan.json").string();
  // The plan itself is right and names no curve; the bad file comes through --correction, which
  // the run command takes too.
  WriteText(file, Plan("corrected", json::array({ToneAt750("tone")})).dump());
  const MeasureRun run = RunMeasure(
      {"run", Q(file), "--serial", "U1", "--correction", Q("1:" + curve)}, bench, folder.Path());
  EXPECT_EQ(run.exitCode, ExitPlanWrong);
  EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
  EXPECT_TRUE(run.trace.empty());
}

TEST(WrongCalibrateCommandLines, AreRefusedWithTheUsageBeforeTheDevice) {
  // Each case spoils one thing in an otherwise complete command. "94dB" shows that a number must
  // fill the whole argument, 3.5 that the count of readings must be whole, and 0 that an offset
  // limit of zero is not accepted.
  const std::vector<QStringList> cases = {
      {"calibrate", "--reference-level", "94"},
      {"calibrate", "--mic", "1"},
      {"calibrate", "--mic", "3", "--reference-level", "94"},
      {"calibrate", "--mic", "1", "--reference-level", "94dB"},
      // Its search would reach beyond the spectrum's last bin.
      {"calibrate", "--mic", "1", "--reference-level", "94", "--frequency", "12000"},
      {"calibrate", "--mic", "1", "--reference-level", "94", "--readings", "2"},
      {"calibrate", "--mic", "1", "--reference-level", "94", "--readings", "3.5"},
      {"calibrate", "--mic", "1", "--reference-level", "94", "--offset-limit", "0"},
      {"calibrate", "--mic", "1", "--reference-level", "94", "--operator", ""},
      {"calibrate", "--mic", "1", "--reference-level", "94", "--tone"},
  };
  const ScratchFolder folder;
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    // The bench has a working calibrator, so a command line accepted by mistake would reach the
    // device and leave calls in the trace.
    const MeasureRun run = RunMeasure(arguments, Bench("ideal", true, nullptr), folder.Path());
    EXPECT_EQ(run.exitCode, ExitPlanWrong) << run.err;
    EXPECT_NE(run.err.find("usage: quorva-measure calibrate"), std::string::npos) << run.err;
    EXPECT_TRUE(run.trace.empty());
  }
  // No case names a store, so one opened by default would have appeared in this working folder.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "quorva-results.sqlite"));
}

TEST(MissingProgramFiles, RefuseTheCheckAndTheRunBeforeTheDeviceAndTheStore) {
  const ScratchFolder folder;
  const std::string missing = (folder.Path() / "Calib102.OUT").string();
  // The calibrator is present and the options are complete, so the missing program file is the one
  // thing that can stop this check.
  const MeasureRun check =
      RunMeasure({"calibrate", "--mic", "1", "--reference-level", "94", "--program", Q(missing)},
                 Bench("ideal", true, nullptr), folder.Path());
  EXPECT_EQ(check.exitCode, ExitFiles) << check.err;
  EXPECT_NE(check.err.find("no DSP program file '" + missing + "'"), std::string::npos)
      << check.err;
  EXPECT_TRUE(check.trace.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "quorva-results.sqlite"));

  json plan = Plan("p", json::array({ToneAt750("tone")}));
  // The run gets the missing file from its plan, while the check above got it from --program; the
  // message and the exit code must be the same.
  plan["program"] = missing;
  const std::string file = (folder.Path() / "plan.json").string();
  WriteText(file, plan.dump());
  const MeasureRun run =
      RunMeasure({"run", Q(file), "--serial", "U1"}, Bench("ideal", false, nullptr), folder.Path());
  EXPECT_EQ(run.exitCode, ExitFiles) << run.err;
  EXPECT_NE(run.err.find("no DSP program file '" + missing + "'"), std::string::npos) << run.err;
  EXPECT_TRUE(run.trace.empty());
}

// The same tone is measured before and after a run that creates the store. The two texts are then
// compared whole, so the store's presence may add one last line and change nothing else.
TEST(UncalibratedMeasurements, SayNoneWhereTheStoreHoldsNoCheckAndAreAsEverWithoutAStore) {
  const ScratchFolder folder;
  const QStringList tone = {"tone", "--channel",   "1", "--frequency", "750",           "--level",
                            "90",   "--settle-ms", "0", "--program",   Q(ProgramPath())};
  // The ideal model, because the two tone outputs are compared character by character. The
  // deviation goes uncorrected in both, as no check exists.
  const QProcessEnvironment bench = Bench("ideal", false, DeviationSetting);
  const MeasureRun bare = RunMeasure(tone, bench, folder.Path());
  ASSERT_EQ(bare.exitCode, 0) << bare.err;
  EXPECT_EQ(bare.out.find("calibration"), std::string::npos) << bare.out;
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "quorva-results.sqlite"));
  // A run makes the default store; it holds no check.
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan, Plan("p", json::array({ToneAt750("tone")})).dump());
  // Without --store the results go to quorva-results.sqlite in the working folder, where the
  // second tone then finds them.
  const MeasureRun run = RunMeasure({"run", Q(plan), "--serial", "U1"}, bench, folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("  calibration none\n"), std::string::npos) << run.out;
  const MeasureRun stated = RunMeasure(tone, bench, folder.Path());
  ASSERT_EQ(stated.exitCode, 0) << stated.err;
  EXPECT_EQ(stated.out, bare.out + "calibration: none\n");
}

}  // namespace
