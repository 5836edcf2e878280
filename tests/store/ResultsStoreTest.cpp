// The store on both engines: a run written and read back field for field, written as it goes
// and never rewritten, the queries' filters, calibrator checks, the schema's versions.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <variant>

#include "station/UtcTime.h"
#include "store/DoubleBytes.h"
#include "store/ResultsExport.h"
#include "store/ResultsStore.h"
#include "store/Schema.h"
#include "store/SchemaObjects.h"
#include "store/StoreFailure.h"
#include "tests/store/OlderStores.h"
#include "tests/store/RunComparison.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

using station::Verdict;
using store::RunFilter;
using store::RunOutcome;

// Builds a calibration record the way a real check would leave it: a passing one carries an offset
// and no refusal, a refused one a refusal and no offset. AddCalibration insists on that split, so
// tests of contradictions start from this record and break one field. The id is left for the store
// to give.
station::CalibrationRecord Check(std::int32_t microphone, const std::string& when, bool passed,
                                 double offset) {
  station::CalibrationRecord record;
  record.microphone = microphone;
  record.checkedAtUtc = when;
  record.referenceLevelDb = 94.0;
  record.frequencyHz = 1000.0;
  // The readings lie around the reference level less the offset, so that level + offset =
  // reference. With 0.8 they are 93.2, 93.21 and 93.19, whose mean of 93.2 plus 0.8 gives 94 dB.
  record.readings = {94.0 - offset, 94.01 - offset, 93.99 - offset};
  record.calibratorSerial = "CAL-4231";
  record.operatorName = "Ada";
  record.station = "bench 2";
  record.passed = passed;
  // A refused check applies no offset: it keeps why instead.
  if (passed) record.offsetDb = offset;
  if (!passed)
    record.refusal = "an offset of " + std::to_string(offset) + " dB is beyond the limit";
  return record;
}

using synthetic::WriteWhole;

// A set drops order and repeats, so this suits checks of which serials are present, not of how
// often a run is listed.
std::set<std::string> Serials(const std::vector<store::RunSummary>& runs) {
  std::set<std::string> serials;
  for (const store::RunSummary& run : runs) serials.insert(run.identity.serial);
  return serials;
}

TEST_P(StoreEngineTest, RunIsReadBackFieldForField) {
  const auto store = Fresh().Open();
  station::RunResult run = synthetic::Run("SN-0001", "line 1 station 3", 7);
  station::CalibrationRecord first = Check(1, "2026-12-01T07:00:00Z", true, 0.8);
  station::CalibrationRecord second = Check(2, "2026-12-01T07:05:00Z", true, -0.25);
  // The store gives each check its id when it is added. The checks therefore go in first, and the
  // copies with their ids are put into the run's identity, or the comparison at the end would find
  // other ids than those written.
  first.id = store->AddCalibration(first);
  second.id = store->AddCalibration(second);
  run.identity.calibrations = {first, second};
  run.identity.corrections = {{1, "mic 4711.txt", std::string(64, 'a')},
                              {2, "mic 4712.txt", std::string(64, 'b')}};
  // A dead microphone's point: a reading of silence, no margin.
  run.steps[1].points[4].readings = {-std::numeric_limits<double>::infinity()};
  // With one reading the mean is that reading, so minus infinity has to survive in the readings
  // and in the statistics alike, while the missing margin must come back missing and not as a
  // number.
  run.steps[1].points[4].statistics = {1, -std::numeric_limits<double>::infinity(), 0.0, 0.0};
  run.steps[1].points[4].margin.reset();
  // The failure is carried from the point to its step and to the run by hand, because the
  // synthetic run's verdicts are plain values that nothing recomputes here.
  run.steps[1].points[4].verdict = Verdict::Fail;
  run.steps[1].verdict = Verdict::Fail;
  run.verdict = Verdict::Fail;

  const store::RunId id = WriteWhole(*store, run);

  // The run is read through a store opened anew, so what is compared comes from the database and
  // not from anything the writing object may still hold.
  const std::optional<store::StoredRun> stored = Fresh().Open()->FindRun(id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->summary.id, id);
  EXPECT_EQ(stored->summary.outcome, RunOutcome::Fail);
  EXPECT_EQ(stored->summary.stepCount, synthetic::StepCount);
  // The size is checked against the generator's constant first: two empty spectra would also
  // compare equal below.
  ASSERT_EQ(stored->result.steps.at(0).spectrum.size(),
            static_cast<std::size_t>(synthetic::SpectrumLevels));
  ExpectSameRun(run, stored->result);
}

TEST_P(StoreEngineTest, RunIsIncompleteUntilItEndsWithAVerdict) {
  const auto store = Fresh().Open();
  const station::RunResult run = synthetic::Run("SN-0002", "bench", 11);
  const store::RunId id = store->BeginRun(run.identity);

  // Each call opens the store again, so every check sees what has really been stored at that
  // moment, while the writer is still in the middle of its run.
  const auto readBack = [&] { return Fresh().Open()->FindRun(id).value(); };
  EXPECT_EQ(readBack().summary.outcome, RunOutcome::Incomplete);
  EXPECT_TRUE(readBack().result.steps.empty());
  store->AddStep(id, run.steps[0]);
  const store::StoredRun halfway = readBack();
  EXPECT_EQ(halfway.summary.outcome, RunOutcome::Incomplete);
  EXPECT_FALSE(halfway.result.verdict);
  // BeginRun is handed the whole identity, yet the end time reads back empty: it becomes part of
  // the stored run only through EndRun.
  EXPECT_EQ(halfway.result.identity.endUtc, "");
  ASSERT_EQ(halfway.result.steps.size(), 1u);
  ExpectSameStep(run.steps[0], halfway.result.steps[0]);
  EXPECT_EQ(Serials(store->ListRuns({.outcome = RunOutcome::Incomplete})),
            std::set<std::string>{"SN-0002"});
  EXPECT_TRUE(store->ListRuns({.outcome = RunOutcome::Pass}).empty());

  store->AddStep(id, run.steps[1]);
  // The verdict given here is what turns the outcome from Incomplete to Pass; having all its steps
  // stored does not do it.
  store->EndRun(id, run.identity.endUtc, Verdict::Pass);
  EXPECT_EQ(readBack().summary.outcome, RunOutcome::Pass);
  EXPECT_EQ(readBack().result.identity.endUtc, run.identity.endUtc);
}

TEST_P(StoreEngineTest, RunEndedWithoutAVerdictStaysIncomplete) {
  const auto store = Fresh().Open();
  const station::RunResult run = synthetic::Run("SN-0003", "bench", 12);
  const store::RunId id = store->BeginRun(run.identity);
  store->AddStep(id, run.steps[0]);
  // An end without a verdict still records its time. An end time therefore does not show that a
  // run is complete: only a verdict does.
  store->EndRun(id, run.identity.endUtc, std::nullopt);
  const store::StoredRun stored = store->FindRun(id).value();
  EXPECT_EQ(stored.summary.outcome, RunOutcome::Incomplete);
  EXPECT_FALSE(stored.result.verdict);
  EXPECT_EQ(stored.result.identity.endUtc, run.identity.endUtc);
}

TEST_P(StoreEngineTest, EndedRunTakesNoMoreRows) {
  const auto store = Fresh().Open();
  const station::RunResult run = synthetic::Run("SN-0004", "bench", 13);
  const store::RunId id = store->BeginRun(run.identity);
  store->AddStep(id, run.steps[0]);
  store->EndRun(id, run.identity.endUtc, Verdict::Fail);

  // Three refusals: a step for a run that has ended, a second end with another time and verdict,
  // and a step for a run that does not exist. This store has begun one run, so id + 1 names none.
  EXPECT_THROW(store->AddStep(id, run.steps[1]), store::StoreFailure);
  EXPECT_THROW(store->EndRun(id, "2027-01-01T00:00:00Z", Verdict::Pass), store::StoreFailure);
  EXPECT_THROW(store->AddStep(id + 1, run.steps[1]), store::StoreFailure);
  // The refused calls must leave no trace: the verdict is still the first Fail, the end time the
  // first one, and the single step is the one added before the end.
  const store::StoredRun stored = store->FindRun(id).value();
  EXPECT_EQ(stored.summary.outcome, RunOutcome::Fail);
  EXPECT_EQ(stored.result.identity.endUtc, run.identity.endUtc);
  EXPECT_EQ(stored.result.steps.size(), 1u);
  // A step's index is its place in the run: the same index twice is refused.
  const store::RunId other = store->BeginRun(run.identity);
  // This run is still open, so the second AddStep can only be refused for its repeated index, not
  // for an ended run as above.
  store->AddStep(other, run.steps[0]);
  EXPECT_THROW(store->AddStep(other, run.steps[0]), store::StoreFailure);
  EXPECT_EQ(store->FindRun(other)->result.steps.size(), 1u);
}

TEST_P(StoreEngineTest, ListFindsRunsBySerialStationVerdictAndTime) {
  const auto store = Fresh().Open();
  struct Written {
    const char* serial;
    const char* station;
    const char* start;
    std::optional<Verdict> verdict;
    bool ended;
  };
  // The rows sit on the edges the time filters must get right: one starts in the last second of a
  // day, the next at midnight. The last two are both Incomplete, one never ended and the other
  // ended without a verdict.
  const std::vector<Written> written = {
      {"A-1", "st1", "2026-12-01T08:00:00Z", Verdict::Pass, true},
      {"A-2", "st1", "2026-12-01T23:59:59Z", Verdict::Fail, true},
      {"A-1", "st2", "2026-12-02T00:00:00Z", Verdict::Pass, true},
      {"B-1", "st2", "2026-12-03T12:30:00Z", std::nullopt, false},
      {"B-2", "st1", "2026-12-04T09:00:00Z", std::nullopt, true},
  };
  for (const Written& w : written) {
    // Each run uses the same seed, so the runs differ only in the fields the table sets, and the
    // start is overwritten before the run is begun.
    station::RunResult run = synthetic::Run(w.serial, w.station, 1);
    run.identity.startUtc = w.start;
    const store::RunId id = store->BeginRun(run.identity);
    if (w.ended) store->EndRun(id, "2026-12-31T00:00:00Z", w.verdict);
  }
  // Serial and station pairs, as the table above gives them to each filter.
  using Pairs = std::multiset<std::string>;
  // A multiset keeps repeats, so a run listed twice fails the comparison, while the order of the
  // list plays no part in it.
  const auto pairs = [](const std::vector<store::RunSummary>& runs) {
    Pairs found;
    for (const auto& run : runs) found.insert(run.identity.serial + "@" + run.identity.station);
    return found;
  };
  // A bare date means a different moment for each bound. As a lower bound 2026-12-02 takes in the
  // run of 00:00:00 that day; as an upper bound 2026-12-01 still takes in the run of 23:59:59.
  const auto since = [](const char* t) {
    return store::ParseFilterTime(t, store::FilterBound::Lower);
  };
  const auto until = [](const char* t) {
    return store::ParseFilterTime(t, store::FilterBound::Upper);
  };
  // Fields set together must all match, and both time bounds are inclusive. The case with two full
  // times starts one second after A-1@st1, which drops out, and ends exactly at the start of
  // B-1@st2, which stays in.
  const std::vector<std::pair<RunFilter, Pairs>> cases = {
      {{}, {"A-1@st1", "A-2@st1", "A-1@st2", "B-1@st2", "B-2@st1"}},
      {{.serial = "A-1"}, {"A-1@st1", "A-1@st2"}},
      {{.station = "st2"}, {"A-1@st2", "B-1@st2"}},
      {{.serial = "A-1", .station = "st2"}, {"A-1@st2"}},
      {{.outcome = RunOutcome::Pass}, {"A-1@st1", "A-1@st2"}},
      {{.outcome = RunOutcome::Fail}, {"A-2@st1"}},
      {{.outcome = RunOutcome::Incomplete}, {"B-1@st2", "B-2@st1"}},
      {{.startsAtOrAfter = since("2026-12-02")}, {"A-1@st2", "B-1@st2", "B-2@st1"}},
      {{.startsAtOrBefore = until("2026-12-01")}, {"A-1@st1", "A-2@st1"}},
      {{.startsAtOrAfter = since("2026-12-01T08:00:01Z"),
        .startsAtOrBefore = until("2026-12-03T12:30:00Z")},
       {"A-2@st1", "A-1@st2", "B-1@st2"}},
      {{.serial = "nobody"}, {}},
      // A serial that reads as SQL is a serial like any other.
      {{.serial = "x' OR '1'='1"}, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(pairs(store->ListRuns(cases[i].first)), cases[i].second);
  }
  // By start.
  const std::vector<store::RunSummary> all = store->ListRuns({});
  // The start times are texts of one fixed form, year first and in UTC, so comparing them as
  // strings compares them as times. Equal starts are allowed.
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_LE(all[i - 1].identity.startUtc, all[i].identity.startUtc);
  }
}

TEST_P(StoreEngineTest, LatestPassingCheckPerMicrophone) {
  const auto store = Fresh().Open();
  // The checks of microphone 1 are added out of time order, 10:00, 12:00, 11:00, and the latest
  // one failed. Neither the last one added nor the latest of all is the right answer, so a lookup
  // that ignores the time or the verdict is caught.
  const std::vector<station::CalibrationRecord> checks = {
      Check(1, "2026-12-01T10:00:00Z", true, 0.5),
      Check(1, "2026-12-01T12:00:00Z", false, 3.5),
      Check(1, "2026-12-01T11:00:00Z", true, 0.6),
      Check(2, "2026-12-01T13:00:00Z", false, 4.0),
  };
  std::vector<std::int64_t> ids;
  for (const auto& check : checks) ids.push_back(store->AddCalibration(check));
  EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), checks.size());

  const std::vector<station::CalibrationRecord> all = Fresh().Open()->Calibrations();
  ASSERT_EQ(all.size(), checks.size());
  // Calibrations gives the checks in the order they were added, not by their time: the one of
  // 12:00 comes before the one of 11:00.
  for (std::size_t i = 0; i < checks.size(); ++i) {
    station::CalibrationRecord expected = checks[i];
    expected.id = ids[i];
    ExpectSameCalibration(expected, all[i]);
  }
  // The latest passing check of microphone 1 is the one of 11:00: the one of 12:00 failed.
  EXPECT_EQ(store->LatestPassingCheck(1).value().id, ids[2]);
  // Microphone 2 has been checked, but never with success, so there is no passing check to give.
  EXPECT_FALSE(store->LatestPassingCheck(2));

  // The refused checks are kept with their reason and no offset at all.
  const auto rows = Fresh().OwnerConnection()->Query(
      "SELECT offset_db, refusal FROM calibration WHERE passed = 0 ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  // The offset is read past the store's own reading code, straight from the column: monostate is
  // SQL's NULL, which a stored 0 would not be.
  for (const store::SqlRow& row : rows) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row.at(0)));
    EXPECT_NE(std::get<std::string>(row.at(1)).find("beyond the limit"), std::string::npos);
  }
}

TEST_P(StoreEngineTest, CheckFromTheFutureIsNotTheLatestAMeasurementApplies) {
  const auto store = Fresh().Open();
  // The present is a fixed moment passed to LatestPassingCheck, so the outcome does not depend on
  // the clock of the machine that runs the test.
  const std::chrono::sys_seconds now = station::ParseUtcText("2026-12-01T12:00:00Z").value();
  const std::int64_t past = store->AddCalibration(Check(1, "2026-12-01T09:00:00Z", true, 0.5));
  struct Case {
    const char* name;
    const char* checkedAtUtc;
    bool applied;  // rather than the one of 09:00
  };
  // The cases stand on both sides of the tolerance: with now at 12:00:00 a check of 12:05:00, five
  // minutes ahead, still counts, and one of 12:05:01 does not.
  const std::vector<Case> cases = {
      {"a clock a little ahead", "2026-12-01T12:05:00Z", true},
      {"beyond the skew", "2026-12-01T12:05:01Z", false},
      {"a year ahead", "2027-12-01T12:00:00Z", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same time goes to two microphones. Microphone 1 also has the check of 09:00 to fall back
    // on; microphone 2 has nothing else, so with a check too far ahead its lookup must come back
    // empty.
    const std::int64_t ahead = store->AddCalibration(Check(2, c.checkedAtUtc, true, 0.5));
    store->AddCalibration(Check(1, c.checkedAtUtc, true, 0.7));
    const auto applied = store->LatestPassingCheck(1, now);
    ASSERT_TRUE(applied);
    // The comparison tells which of the two checks was chosen. For 12:05:01 it is false, and the
    // id must then be that of 09:00.
    EXPECT_EQ(applied->checkedAtUtc == c.checkedAtUtc, c.applied);
    if (!c.applied) {
      EXPECT_EQ(applied->id, past);
    }
    // Whatever its time, it is the latest the plan's age limit judges.
    EXPECT_EQ(store->LatestPassingCheck(2).value().id, ahead);
    EXPECT_EQ(store->LatestPassingCheck(2, now).has_value(), c.applied);
    // The next case starts from the check of 09:00 alone again.
    Fresh().OwnerConnection()->Execute("DELETE FROM calibration WHERE id <> ?", {past});
  }
}

TEST_P(StoreEngineTest, CheckThatContradictsItselfIsNotWritten) {
  const auto store = Fresh().Open();
  // Each record breaks one rule: passed without an offset, refused with an offset, refused without
  // a reason. All else is valid, so the exception can only come from that one field.
  station::CalibrationRecord noOffset = Check(1, "2026-12-01T09:00:00Z", true, 0.5);
  noOffset.offsetDb.reset();
  station::CalibrationRecord refusedWithOffset = Check(1, "2026-12-01T09:00:00Z", false, 0.5);
  refusedWithOffset.offsetDb = 0.5;
  station::CalibrationRecord refusedWithoutReason = Check(1, "2026-12-01T09:00:00Z", false, 0.5);
  refusedWithoutReason.refusal.clear();
  for (const auto& record : {noOffset, refusedWithOffset, refusedWithoutReason}) {
    EXPECT_THROW(store->AddCalibration(record), std::invalid_argument);
  }
  // The refusal has to come before anything is written: not one of the three may be found
  // afterwards.
  EXPECT_TRUE(store->Calibrations().empty());
}

TEST_P(StoreEngineTest, OlderStoreIsMigratedByItsOwner) {
  Fresh().Open();  // an SQLite store's file
  const station::RunResult run = synthetic::Run("SN-OLD", "bench", 21);
  store::RunId id = 0;
  {
    // What version 1 of the program left: no calibrator checks, no tables for them.
    const auto owner = Fresh().OwnerConnection();
    // The store just made is turned back into one of version 1, and the run is then written in
    // that version's form. The connection closes with this block, before the store is opened for
    // migration.
    RecreateAtVersion(*owner, 1);
    id = WriteAsOlderVersion(*owner, run, 1);
  }
  // This makes sure that the old store really lacks the table; otherwise the migration would have
  // nothing to add and the test would prove little.
  ASSERT_FALSE(Fresh().OwnerConnection()->TableExists("calibration"));

  // Opening with Init at the owner's location is what migrates. The run must keep its id and its
  // contents, and the table that was missing must then take a check.
  const auto store = store::ResultsStore::Open(Fresh().OwnerLocation(), store::StoreAccess::Init);
  EXPECT_EQ(store::StoredSchemaVersion(*Fresh().OwnerConnection()), store::CurrentSchemaVersion);
  ExpectSameRun(run, store->FindRun(id).value().result);
  const std::int64_t check = store->AddCalibration(Check(1, "2026-12-05T08:00:00Z", true, 0.1));
  EXPECT_EQ(Fresh().Open()->LatestPassingCheck(1).value().id, check);
}

// The store version 2 left, with what it wrote as it wrote it: a refused check with the offset 0
// it gave every check that read no tone, one refused for its offset with that offset, a passing
// one, and a point of the highest level's frequency by the name it then had.
void WriteVersion2Rows(store::SqlConnection& connection) {
  // The steps, points and end below take their parent's id with INSERT ... SELECT, which inserts
  // one row for each parent found. This works because the store holds just one run with one step;
  // another run would multiply the rows.
  connection.Execute(
      "INSERT INTO run (serial, operator_name, station, start_utc, plan_name, plan_file, "
      "plan_sha256, plan_text, software_version, device_library_version) "
      "VALUES ('SN-V2', 'Ada', 'st1', '2026-06-01T08:00:00Z', 'p', 'p.json', 'ab', '{}', '1.0', "
      "'')");
  connection.Execute(
      "INSERT INTO run_step (run_id, step_index, name, kind, settings_json, verdict) "
      "SELECT id, 1, 'tone', 'tone', '{}', 'PASS' FROM run");
  const std::vector<store::SqlValue> point = {store::DoublesToBytes({750.0})};
  // The point index is the number of points already stored plus one, so the first quantity gets 1
  // and the second 2. The test relies on that order when it looks at points[0] and points[1].
  for (const char* quantity : {"level_db_spl", "maximum_frequency_hz"}) {
    connection.Execute(
        std::string("INSERT INTO step_point (step_id, point_index, quantity, frequency_hz, "
                    "readings, repeat_count, mean, standard_deviation, spread, verdict) "
                    "SELECT id, (SELECT COUNT(*) FROM step_point) + 1, '") +
            quantity + "', 750, ?, 1, 750, 0, 0, 'PASS' FROM run_step",
        point);
  }
  connection.Execute(
      "INSERT INTO run_end (run_id, end_utc, verdict) "
      "SELECT id, '2026-06-01T08:01:00Z', 'PASS' FROM run");
  // The statement names no refusal column, so the migration has to supply the reasons itself.
  const auto check = [&](double offset, int passed, std::vector<double> readings) {
    connection.Execute(
        "INSERT INTO calibration (microphone, checked_at_utc, reference_level_db, frequency_hz, "
        "readings, offset_db, calibrator_serial, operator_name, station, passed) "
        "VALUES (1, '2026-06-01T07:00:00Z', 94, 1000, ?, ?, 'CAL', 'Ada', 'st1', ?)",
        {store::DoublesToBytes(readings), offset, std::int64_t{passed}});
  };
  // The offsets follow from the 94 dB reference: 94 - 90 = 4.0 and 94 - 93.2 = 0.8. The first
  // check has no readings, so its 0 is no measured offset.
  check(0.0, 0, {});
  check(4.0, 0, {90.0, 90.0, 90.0});
  check(0.8, 1, {93.2, 93.2, 93.2});
}

TEST_P(StoreEngineTest, Version2StoreIsReadAfterItsOwnerMigratesIt) {
  Fresh().Open();  // an SQLite store's file
  {
    // The owner made the store with version 2.
    const auto owner = Fresh().OwnerConnection();
    RecreateAtVersion(*owner, 2);
    store::WriteTransaction transaction(*owner);
    WriteVersion2Rows(*owner);
    transaction.Commit();
  }
  // A station, or a query, is sent to the owner and changes nothing.
  for (const store::StoreAccess access : {store::StoreAccess::Read, store::StoreAccess::Write}) {
    // On SQLite only the Read case is tried here; PostgreSQL goes through both.
    if (GetParam() == TestEngine::Sqlite && access == store::StoreAccess::Write) continue;
    try {
      store::ResultsStore::Open(Fresh().Location(), access);
      // Reached only if the opening did not throw. The try block stands in place of EXPECT_THROW
      // because the message itself is checked: it must name the version and the command that
      // helps.
      ADD_FAILURE() << "a store of version 2 opened";
    } catch (const store::StoreFailure& failure) {
      const std::string message = failure.what();
      EXPECT_NE(message.find("schema version 2, older"), std::string::npos) << message;
      EXPECT_NE(message.find("run `quorva-measure store init` as the store's owner"),
                std::string::npos)
          << message;
    }
  }
  // Neither refused opening may have migrated the store on its way.
  EXPECT_EQ(store::StoredSchemaVersion(*Fresh().OwnerConnection()), 2);

  const auto owner = store::ResultsStore::Open(Fresh().OwnerLocation(), store::StoreAccess::Init);
  EXPECT_EQ(owner->Versions().before, 2);
  EXPECT_EQ(owner->Versions().after, store::CurrentSchemaVersion);
  const auto store = Fresh().Open();
  const std::vector<store::RunSummary> runs = store->ListRuns({});
  ASSERT_EQ(runs.size(), 1u);
  const station::RunResult run = store->FindRun(runs[0].id).value().result;
  ASSERT_EQ(run.steps.size(), 1u);
  ASSERT_EQ(run.steps[0].points.size(), 2u);
  // The second point was stored as maximum_frequency_hz. It must read back as the same quantity,
  // and the export must no longer show the old name anywhere.
  EXPECT_EQ(run.steps[0].points[0].quantity, station::Quantity::LevelDbSpl);
  EXPECT_EQ(run.steps[0].points[1].quantity, station::Quantity::MaximumFrequencyHz);
  EXPECT_EQ(store::PointsAsCsv(store->ExportPoints({})).find("maximum_frequency_hz"),
            std::string::npos);

  const std::vector<station::CalibrationRecord> checks = store->Calibrations();
  ASSERT_EQ(checks.size(), 3u);
  // Both refused checks lose their offset, the 0 as well as the 4.0, and get a reason which says
  // that none was kept at the time.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(checks[i].passed);
    EXPECT_FALSE(checks[i].offsetDb) << "check " << checks[i].id;
    EXPECT_NE(checks[i].refusal.find("before the store kept the reasons"), std::string::npos);
  }
  // The readings outlive the dropped offset, so the 4 dB can still be worked out from 94 and 90.
  EXPECT_EQ(checks[1].readings, std::vector<double>(3, 90.0));
  EXPECT_TRUE(checks[2].passed);
  EXPECT_EQ(checks[2].offsetDb, 0.8);
  EXPECT_TRUE(checks[2].refusal.empty());
  EXPECT_EQ(store->LatestPassingCheck(1).value().id, checks[2].id);
}

// Every table and index the schema makes is in the list a check of the store's objects reads, and
// no other.
TEST_P(StoreEngineTest, SchemaObjectsAreTheOnesTheSchemaCreates) {
  Fresh().Open();  // an SQLite store's file
  const auto owner = Fresh().OwnerConnection();
  // Each engine is asked for its own catalogue, less what the engine makes itself: SQLite's
  // internal objects, and the indexes PostgreSQL builds for primary keys and unique constraints,
  // which end in _pkey and _key. The doubled backslash reaches LIKE as one, so that the underscore
  // is matched as itself and not as any character.
  const std::string sql =
      GetParam() == TestEngine::Sqlite
          ? "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"
          : "SELECT 'table', tablename FROM pg_tables WHERE schemaname = current_schema() "
            "UNION ALL SELECT 'index', indexname FROM pg_indexes "
            "WHERE schemaname = current_schema() AND indexname NOT LIKE '%\\_pkey' "
            "AND indexname NOT LIKE '%\\_key'";
  std::set<std::pair<std::string, std::string>> created;
  for (const store::SqlRow& row : owner->Query(sql))
    created.emplace(std::get<std::string>(row.at(0)), std::get<std::string>(row.at(1)));
  std::set<std::pair<std::string, std::string>> listed;
  for (const store::SchemaObject& object : store::ExpectedSchemaObjects())
    listed.emplace(object.kind, object.name);
  // Comparing whole sets catches both mistakes: an object added to the schema but not to the list,
  // and one listed that is no longer created.
  EXPECT_EQ(created, listed);
}

TEST_P(StoreEngineTest, NewerStoreIsRefusedAndLeftAsItIs) {
  WriteWhole(*Fresh().Open(), synthetic::Run("SN-NEW", "bench", 22));
  // One above the current version, whatever that is, so the test still holds when the schema moves
  // on.
  const std::int64_t newer = store::CurrentSchemaVersion + 1;
  Fresh().OwnerConnection()->Execute("UPDATE meta SET value = ? WHERE key = 'schema_version'",
                                     {std::to_string(newer)});
  try {
    Fresh().Open();
    ADD_FAILURE() << "a newer store opened";
  } catch (const store::StoreFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find("schema version " + std::to_string(newer)), std::string::npos)
        << message;
    EXPECT_NE(message.find("newer"), std::string::npos) << message;
  }
  // The refusal must not write the program's own version over the newer one.
  EXPECT_EQ(store::StoredSchemaVersion(*Fresh().OwnerConnection()), newer);
}

TEST_P(StoreEngineTest, ExportHasOneRowPerPointWithItsRunsIdentity) {
  const auto store = Fresh().Open();
  const station::RunResult first = synthetic::Run("SN-E1", "st1", 31);
  const station::RunResult second = synthetic::Run("SN-E2", "st2", 32);
  const store::RunId firstId = WriteWhole(*store, first);
  const store::RunId secondId = store->BeginRun(second.identity);
  // The second run gets one step and no end, so its rows must appear in the export with the
  // outcome Incomplete.
  store->AddStep(secondId, second.steps[0]);

  const std::vector<store::PointRow> rows = store->ExportPoints({});
  const std::size_t firstPoints = synthetic::TonePoints + synthetic::SweepPoints;
  ASSERT_EQ(rows.size(), firstPoints + synthetic::TonePoints);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool ofFirst = i < firstPoints;
    const station::RunResult& run = ofFirst ? first : second;
    EXPECT_EQ(rows[i].run.id, ofFirst ? firstId : secondId);
    EXPECT_EQ(rows[i].run.identity.serial, run.identity.serial);
    EXPECT_EQ(rows[i].run.identity.station, run.identity.station);
    EXPECT_EQ(rows[i].run.outcome, ofFirst ? RunOutcome::Pass : RunOutcome::Incomplete);
    // Turns a row's number back into a step and a point. The first run's tone points come first,
    // then its sweep points, then the second run's tone points: row TonePoints is step 1, point 0
    // of the first run, and row firstPoints is step 0, point 0 of the second.
    const std::size_t step = (ofFirst && i >= synthetic::TonePoints) ? 1 : 0;
    const std::size_t point =
        ofFirst && step == 1 ? i - synthetic::TonePoints : (ofFirst ? i : i - firstPoints);
    EXPECT_EQ(rows[i].stepIndex, run.steps[step].index);
    // Point indexes in the export count from one, while the vector's count from zero.
    EXPECT_EQ(rows[i].pointIndex, static_cast<std::int32_t>(point + 1));
    EXPECT_EQ(rows[i].point.statistics.mean, run.steps[step].points[point].statistics.mean);
  }
  EXPECT_EQ(store->ExportPoints({.serial = "SN-E2"}).size(), std::size_t{synthetic::TonePoints});
}

TEST_P(StoreEngineTest, PagesOfTheListGoBackThroughEveryRunOnce) {
  const auto store = Fresh().Open();
  // Five starts, each of several runs: the pages part runs of one start by their number.
  constexpr std::uint32_t Runs = 23;
  // The seed i % 5 spreads 23 runs over the starts as 5, 5, 5, 4 and 4, so pages of 1 or 4 are
  // bound to cut through runs that share a start.
  constexpr std::uint32_t Starts = 5;
  for (std::uint32_t i = 0; i < Runs; ++i) {
    WriteWhole(*store, synthetic::Run("SN-P" + std::to_string(i), "P", i % Starts));
  }
  const std::vector<store::RunSummary> all = store->ListRuns({});
  // With 4 there are five full pages and one of 3. With 1 and 23 the last page with runs is full,
  // so one more, empty page ends the loop. With 50 a single short page holds everything.
  for (const std::int64_t limit : {1, 4, 23, 50}) {
    SCOPED_TRACE(limit);
    std::vector<store::RunId> paged;
    std::optional<store::RunId> before;
    for (;;) {
      const std::vector<store::RunSummary> page = store->ListRuns({}, {before, limit});
      ASSERT_LE(static_cast<std::int64_t>(page.size()), limit);
      std::vector<store::RunId> ids;
      for (const store::RunSummary& run : page) ids.push_back(run.id);
      // Within a page the runs go from older to newer, but each further page lies before the last
      // one, so it is put in front to rebuild the order of the full list.
      paged.insert(paged.begin(), ids.begin(), ids.end());
      // A page below the limit is the last one. The break also has to come before page.front(),
      // which needs a page that is not empty.
      if (static_cast<std::int64_t>(page.size()) < limit || page.empty()) break;
      // The oldest run of this page bounds the next one and is not repeated in it; if it were, the
      // rebuilt list would hold it twice.
      before = page.front().id;
    }
    std::vector<store::RunId> expected;
    for (const store::RunSummary& run : all) expected.push_back(run.id);
    EXPECT_EQ(paged, expected);
  }
  // A filter holds across the pages.
  const auto station = store->ListRuns({.serial = "SN-P7"}, {std::nullopt, 5});
  // The limit of 5 counts runs that pass the filter. Applied to the whole list first, it could cut
  // SN-P7 off before the filter saw it.
  ASSERT_EQ(station.size(), 1u);
  EXPECT_EQ(station.front().identity.serial, "SN-P7");
}

// Every TEST_P above runs once per engine, and GetParam tells the test which one it has.
INSTANTIATE_TEST_SUITE_P(Engines, StoreEngineTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

// Both engines hold the same runs: the export gives the same text.
TEST(StoreExportTest, BothEnginesExportTheSameRows) {
  if (!PostgresStationUri()) GTEST_SKIP() << "no PostgreSQL server";
  std::vector<std::string> csv, json;
  for (const TestEngine engine : {TestEngine::Sqlite, TestEngine::Postgres}) {
    const FreshStore fresh(engine);
    const auto store = fresh.Open();
    WriteWhole(*store, synthetic::Run("SN-X1", "st1", 41));
    // The comma and the quotes in the station make both engines' exports go through the escaping
    // of CSV and JSON.
    WriteWhole(*store, synthetic::Run("SN-X2", "st1,\"2\"", 42));
    const station::RunResult third = synthetic::Run("SN-X3", "st3", 43);
    store->AddStep(store->BeginRun(third.identity), third.steps[0]);
    const std::vector<store::PointRow> rows = store->ExportPoints({});
    csv.push_back(store::PointsAsCsv(rows));
    json.push_back(store::PointsAsJson(rows));
  }
  EXPECT_EQ(csv[0], csv[1]);
  EXPECT_EQ(json[0], json[1]);
  // A header and a line per point.
  const std::size_t points =
      2 * (synthetic::TonePoints + synthetic::SweepPoints) + synthetic::TonePoints;
  // Each line ends in one newline and no cell of these runs adds another, so counting them counts
  // lines: two whole runs, the third run's tone points, and the header.
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv[0].begin(), csv[0].end(), '\n')), points + 1);
}

// A text cell a spreadsheet would take for a formula is written as text; a number is written as
// the number it is, a negative one included.
TEST(StoreExportTest, TextCellsCannotStartAFormulaAndNumbersStayExact) {
  store::PointRow row;
  // The text cells begin in turn with =, +, -, @, a tab and a carriage return. The device library
  // version has its = in the middle, where it starts no formula, and must stay as it is.
  row.run.identity.serial = "=HYPERLINK(\"http://x\",\"y\")";
  row.run.identity.operatorName = "+Ada";
  row.run.identity.station = "-st1";
  row.run.identity.planName = "@SUM(A1)";
  row.run.identity.planFile = "\tplan.json";
  row.run.identity.softwareVersion = "\r1.0";
  row.run.identity.deviceLibraryVersion = "lib 2=3";
  row.stepName = "-6 dB step";
  row.point.frequencyHz = 1000.0;
  row.point.statistics.mean = -1.5;
  row.point.limits.lower = -2.25;
  row.point.margin = 0.75;
  row.point.readings = {-1.5};
  const std::string csv = store::PointsAsCsv({row});
  // The first CR LF ends the header, and + 2 steps over it. The carriage return in the software
  // version stands alone and comes later, so it does not disturb the search.
  const std::string line = csv.substr(csv.find("\r\n") + 2);
  // A leading apostrophe marks a cell as text. Quotes inside a cell are doubled, and a carriage
  // return puts the cell in quotes while a tab does not. The numbers carry no apostrophe: mean
  // -1.5, lower limit -2.25, an empty cell for the limit not set, margin 0.75, and the reading at
  // the end of the line.
  for (const char* written : {"\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", ",'+Ada,", ",'-st1,",
                              ",'@SUM(A1),", ",'\tplan.json,", ",\"'\r1.0\",", ",lib 2=3,",
                              ",'-6 dB step,", ",-1.5,-2.25,,0.75,", ",-1.5\r\n"}) {
    EXPECT_NE(line.find(written), std::string::npos) << written << " in " << line;
  }
  // Finding the marked form is not enough: the bare one must not stand at the start of another
  // cell either.
  EXPECT_EQ(line.find(",-st1"), std::string::npos) << line;
}

}  // namespace
