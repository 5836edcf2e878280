/*
 * Keeps a station's runs, steps, points and calibrator checks in SQL tables and reads them back,
 * through one SqlConnection whichever engine is behind it. A run is written by BeginRun, then
 * AddStep for each finished step, then EndRun; each call is one transaction, and the last two
 * first make sure that the run exists and has no end yet. Reads go the other way: a query built
 * from shared column lists gives rows, and small readers turn them into structs by column
 * position, so a list and its reader must change together. Filters arrive as a piece of SQL with
 * its values, appended to the query. The line's statistics, serials and durations are passed on to
 * query functions of their own.
 */
#include "store/ResultsStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "station/ResultNames.h"
#include "station/UtcTime.h"
#include "store/DaySums.h"
#include "store/DoubleBytes.h"
#include "store/DurationTallies.h"
#include "store/FailureTallies.h"
#include "store/FilterCondition.h"
#include "store/LineQueries.h"
#include "store/PageQueries.h"
#include "store/PostgresConnection.h"
#include "store/RowReader.h"
#include "store/Schema.h"
#include "store/SchemaObjects.h"
#include "store/SqlConnection.h"
#include "store/SqliteConnection.h"
#include "store/StoreFailure.h"
#include "store/StoredNames.h"
#include "store/UnitLock.h"
#include "store/YieldTallies.h"

namespace store {
namespace {

// A value that is not a number is kept as NULL: SQLite keeps no NaN.
SqlValue Real(double value) {
  if (std::isnan(value)) return std::monostate{};
  // Only NaN is turned into NULL; an infinity goes on as a number.
  return value;
}

// An absent value and a present NaN both end as NULL, so they cannot be told apart when read back.
SqlValue OptionalReal(const std::optional<double>& value) {
  if (!value) return std::monostate{};
  return Real(*value);
}

// Widens narrower indexes and counts to 64 bits, so that each integer bound to a statement has the
// same type.
SqlValue Integer(std::int64_t value) { return value; }

// The run's identity as the run table keeps it: each column with the field it holds, in the one
// order that the run's insert writes them and every query of runs reads them.
struct IdentityColumn {
  const char* name;
  // A pointer to the member lets one loop over the table write the fields in BeginRun and another
  // fill them in ReadRunSummary.
  std::string station::RunIdentity::*field;
};
// An entry added here changes the insert, the select list and the positions of the columns after
// it together, but the run table must have the column. The plan's text, the end time, the
// calibrations and the corrections are not listed, as they live in other tables.
constexpr auto RunIdentityColumns = std::to_array<IdentityColumn>({
    {"serial", &station::RunIdentity::serial},
    {"operator_name", &station::RunIdentity::operatorName},
    {"station", &station::RunIdentity::station},
    {"start_utc", &station::RunIdentity::startUtc},
    {"plan_name", &station::RunIdentity::planName},
    {"plan_file", &station::RunIdentity::planFile},
    {"plan_sha256", &station::RunIdentity::planSha256},
    {"software_version", &station::RunIdentity::softwareVersion},
    {"device_library_version", &station::RunIdentity::deviceLibraryVersion},
});

// Each of the identity's columns as `each` makes it of the column's name, joined by commas.
template <typename Each>
std::string IdentityColumnList(Each each) {
  std::string list;
  for (const IdentityColumn& column : RunIdentityColumns) {
    // The comma goes before each item but the first, told by the list still being empty, so `each`
    // must not return an empty text. With a callback that gives "?", the list becomes one
    // placeholder per column.
    if (!list.empty()) list += ", ";
    list += each(column.name);
  }
  return list;
}

// The run's columns every query of runs reads: its id and identity, then from its end, when it
// has one, the end's time and verdict, then its step count.
constexpr std::size_t FirstIdentityColumn = 1;
// With nine identity columns at positions 1 to 9, the end time is column 10, the verdict 11 and
// the step count 12, so RunColumnCount is 13, the position of the first column a query adds after
// these.
constexpr std::size_t EndUtcColumn = FirstIdentityColumn + RunIdentityColumns.size();
constexpr std::size_t VerdictColumn = EndUtcColumn + 1;
constexpr std::size_t StepCountColumn = VerdictColumn + 1;
constexpr std::size_t RunColumnCount = StepCountColumn + 1;
// The aliases r and e are those of RunsFrom, so the two are used together. The steps are counted
// in a subquery, not a join, so a run stays one row; its alias s is its own and does not clash
// with the s that ExportPoints joins.
const std::string RunColumns =
    "r.id, " + IdentityColumnList([](const std::string& name) { return "r." + name; }) +
    ", e.end_utc, e.verdict, (SELECT COUNT(*) FROM run_step s WHERE s.run_id = r.id)";
// The LEFT JOIN keeps runs that have no run_end row yet: their end columns come back as NULL.
constexpr const char* RunsFrom = " FROM run r LEFT JOIN run_end e ON e.run_id = r.id";

// The row must begin with RunColumns; whatever a query selects after them is left to the caller.
RunSummary ReadRunSummary(const RowReader& row) {
  RunSummary summary;
  summary.id = row.Integer(0);
  station::RunIdentity& identity = summary.identity;
  for (std::size_t i = 0; i < RunIdentityColumns.size(); ++i)
    identity.*RunIdentityColumns[i].field = row.Text(FirstIdentityColumn + i);
  identity.endUtc = row.Text(EndUtcColumn);
  summary.outcome = RunOutcome::Incomplete;
  // The verdict is NULL both for a run that has not ended and for one ended without a verdict, and
  // both read as incomplete.
  if (!row.IsNull(VerdictColumn)) {
    summary.outcome = row.Named(VerdictColumn, station::VerdictFromText) == station::Verdict::Pass
                          ? RunOutcome::Pass
                          : RunOutcome::Fail;
  }
  summary.stepCount = static_cast<std::int32_t>(row.Integer(StepCountColumn));
  return summary;
}

// ReadPoint relies on this order. It skips the first of these columns, the point's index, which
// has no field in PointResult.
constexpr const char* PointColumns =
    "p.point_index, p.quantity, p.frequency_hz, p.readings, p.repeat_count, p.mean, "
    "p.standard_deviation, p.spread, p.lower_limit, p.upper_limit, p.standard_deviation_limit, "
    "p.margin, p.verdict";

// `first` is the position of p.point_index in the row: 0 when FindRun selects the points alone, 17
// in ExportPoints, after 13 run columns and 4 step columns. The verdict, at first + 12, is then
// column 29.
station::PointResult ReadPoint(const RowReader& row, std::size_t first) {
  station::PointResult point;
  point.quantity = row.Named(first + 1, station::QuantityFromName);
  point.frequencyHz = row.Real(first + 2);
  point.readings = row.Doubles(first + 3);
  point.statistics.count = static_cast<std::int32_t>(row.Integer(first + 4));
  point.statistics.mean = row.Real(first + 5);
  point.statistics.standardDeviation = row.Real(first + 6);
  point.statistics.spread = row.Real(first + 7);
  point.limits.lower = row.OptionalReal(first + 8);
  point.limits.upper = row.OptionalReal(first + 9);
  point.standardDeviationLimit = row.OptionalReal(first + 10);
  point.margin = row.OptionalReal(first + 11);
  point.verdict = row.Named(first + 12, station::VerdictFromText);
  return point;
}

// ReadCalibration reads these by position, from 0 to 11, so a new column needs its place in both.
constexpr const char* CalibrationColumns =
    "c.id, c.microphone, c.checked_at_utc, c.reference_level_db, c.frequency_hz, c.readings, "
    "c.offset_db, c.calibrator_serial, c.operator_name, c.station, c.passed, c.refusal";

station::CalibrationRecord ReadCalibration(const RowReader& row) {
  station::CalibrationRecord record;
  record.id = row.Integer(0);
  record.microphone = static_cast<std::int32_t>(row.Integer(1));
  record.checkedAtUtc = row.Text(2);
  record.referenceLevelDb = row.Real(3);
  record.frequencyHz = row.Real(4);
  record.readings = row.Doubles(5);
  record.offsetDb = row.OptionalReal(6);
  record.calibratorSerial = row.Text(7);
  record.operatorName = row.Text(8);
  record.station = row.Text(9);
  record.passed = row.Integer(10) != 0;
  record.refusal = row.Text(11);
  // A passing check applies its offset; a refused one has none, and its reason.
  if (record.passed != record.offsetDb.has_value() || record.passed != record.refusal.empty()) {
    row.Corrupt();
  }
  return record;
}

// Runs an INSERT ... RETURNING id and gives the new row's id.
std::int64_t InsertReturningId(SqlConnection& connection, const std::string& name,
                               const std::string& sql, const std::vector<SqlValue>& values) {
  // RETURNING gives the id in the insert's own statement, so no second query has to find the new
  // row. Each caller inserts a single row, hence the first row is the one wanted.
  return RowReader(connection.Query(sql, values).at(0), name).Integer(0);
}

}  // namespace

std::unique_ptr<ResultsStore> ResultsStore::Open(const std::string& location, StoreAccess access,
                                                 InterruptionCheck interrupted) {
  StoreLocation parsed = ParseStoreLocation(location);
  const bool sqlite = parsed.engine == Engine::Sqlite;
  // Init creates on both engines and Write only on SQLite. Write on PostgreSQL therefore opens in
  // Write mode with SchemaChange::None, and Read opens in Read mode on either engine.
  const bool create = access == StoreAccess::Init || (sqlite && access == StoreAccess::Write);
  const ConnectionMode mode = create                         ? ConnectionMode::Create
                              : access == StoreAccess::Write ? ConnectionMode::Write
                                                             : ConnectionMode::Read;
  std::unique_ptr<SqlConnection> connection =
      sqlite ? OpenSqlite(parsed.file, mode, std::move(interrupted))
             : ConnectPostgres(parsed, mode, std::move(interrupted));
  // Comes before PrepareSchema, so that a store with foreign objects is refused before its schema
  // is created or migrated.
  RefuseForeignObjects(*connection, parsed.masked);
  const SchemaVersions versions = PrepareSchema(
      *connection, parsed.masked, create ? SchemaChange::CreateOrMigrate : SchemaChange::None);
  // The location is moved only here, since the calls above still read its file and masked name.
  return std::make_unique<ResultsStore>(std::move(parsed), std::move(connection), versions);
}

ResultsStore::ResultsStore(StoreLocation location, std::unique_ptr<SqlConnection> connection,
                           SchemaVersions versions)
    : location_(std::move(location)), connection_(std::move(connection)), versions_(versions) {}

// Defined here and not in the header, which only declares SqlConnection: the unique_ptr needs the
// complete type to delete it.
ResultsStore::~ResultsStore() = default;

RunId ResultsStore::BeginRun(const station::RunIdentity& identity) {
  // One transaction spans the plan, the run and its links to calibrations and corrections. Commit
  // is the last step, so a failure on the way leaves no run with half its identity.
  WriteTransaction transaction(*connection_);
  // The plan's text is kept once: the first run of it writes it, and every run of it must have
  // the same text under the same SHA-256, so that no run reads back another plan than its own.
  // DO NOTHING: another station may write the same plan's row at the same moment.
  connection_->Execute(
      "INSERT INTO plan (sha256, plan_text) VALUES (?, ?) ON CONFLICT (sha256) DO NOTHING",
      {identity.planSha256, identity.planText});
  // The insert is silent when the SHA-256 is already there, so this looks for the pair itself: a
  // count of 1 means that the stored text is this run's, 0 that another text holds the key.
  const std::vector<SqlRow> same =
      connection_->Query("SELECT COUNT(*) FROM plan WHERE sha256 = ? AND plan_text = ?",
                         {identity.planSha256, identity.planText});
  if (RowReader(same.at(0), Name()).Integer(0) == 0) {
    throw StoreFailure("the results store " + Name() + " keeps another text for the plan " +
                       identity.planName + "'s SHA-256 " + identity.planSha256 +
                       ": the run is not written under it");
  }
  // Filled from the same table, in the same order, as the column names in the statement below, so
  // each value meets its own column.
  std::vector<SqlValue> identityValues;
  for (const IdentityColumn& column : RunIdentityColumns)
    identityValues.push_back(identity.*column.field);
  const RunId run = InsertReturningId(
      *connection_, Name(),
      "INSERT INTO run (" + IdentityColumnList([](const std::string& name) { return name; }) +
          ") VALUES (" + IdentityColumnList([](const std::string&) { return "?"; }) +
          ") RETURNING id",
      identityValues);
  // Links to a check by its id and does not copy it, so the record must come from this store with
  // its id set. The list's order is not kept: FindRun gives the checks back by id.
  for (const station::CalibrationRecord& calibration : identity.calibrations) {
    connection_->Execute("INSERT INTO run_calibration (run_id, calibration_id) VALUES (?, ?)",
                         {Integer(run), Integer(calibration.id)});
  }
  for (const station::CorrectionUse& correction : identity.corrections) {
    connection_->Execute(
        "INSERT INTO run_correction (run_id, microphone, file_name, sha256) VALUES (?, ?, ?, ?)",
        {Integer(run), Integer(correction.microphone), correction.fileName, correction.sha256});
  }
  // Within the same transaction as the run's row, so that the two are committed together.
  NoteRunBegun(*connection_, Name(), run, identity.station, identity.startUtc);
  transaction.Commit();
  return run;
}

namespace {

// Inside a write transaction: a run that exists and has not ended, or a failure saying which.
void RequireRunning(SqlConnection& connection, const std::string& name, RunId run) {
  // Two scalar subqueries always give exactly one row, even for an unknown run, so one query tells
  // the cases apart: 0 in the first column is no such run, and 1 with 1 is a run that has ended.
  const std::vector<SqlRow> rows = connection.Query(
      "SELECT (SELECT COUNT(*) FROM run WHERE id = ?), "
      "(SELECT COUNT(*) FROM run_end WHERE run_id = ?)",
      {Integer(run), Integer(run)});
  const RowReader row(rows.at(0), name);
  if (row.Integer(0) == 0) {
    throw StoreFailure("the results store " + name + " holds no run " + std::to_string(run));
  }
  if (row.Integer(1) != 0) {
    throw StoreFailure("run " + std::to_string(run) + " of the results store " + name +
                       " has ended: its rows are never changed");
  }
}

// Inside a write transaction: keeps a correction curve's file once per SHA-256, as a plan's text
// is; false when the store keeps other bytes under it (a store written otherwise), whose
// spectrum is then kept as its levels.
bool KeepCorrectionFile(SqlConnection& connection, const std::string& name,
                        const std::string& sha256, const std::string& text) {
  // Bound as bytes and not as text, because the comparison below must hold byte for byte.
  const Blob bytes{{text.begin(), text.end()}};
  connection.Execute(
      "INSERT INTO correction_file (sha256, file_bytes) VALUES (?, ?) "
      "ON CONFLICT (sha256) DO NOTHING",
      {sha256, bytes});
  // Asks whether the row now under the key holds these bytes, whether this call wrote it or an
  // earlier one did. Unlike BeginRun with a plan, a mismatch is no failure here, since the caller
  // has another way to keep the spectrum.
  const std::vector<SqlRow> same = connection.Query(
      "SELECT COUNT(*) FROM correction_file WHERE sha256 = ? AND file_bytes = ?", {sha256, bytes});
  return RowReader(same.at(0), name).Integer(0) != 0;
}

}  // namespace

void ResultsStore::AddStep(RunId run, const station::StepResult& step) {
  WriteTransaction transaction(*connection_);
  // Checked inside the transaction that writes the step, not before it, so the check and the rows
  // it allows belong together.
  RequireRunning(*connection_, Name(), run);
  const std::int64_t stepId = InsertReturningId(
      *connection_, Name(),
      "INSERT INTO run_step (run_id, step_index, name, kind, settings_json, verdict) "
      "VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
      {Integer(run), Integer(step.index), step.name, std::string(station::StepKindName(step.kind)),
       step.settingsJson, std::string(station::VerdictText(step.verdict))});
  // A step without a spectrum gets no step_spectrum row; FindRun's LEFT JOIN then gives NULL and
  // leaves the spectrum empty.
  if (!step.spectrum.empty()) {
    SpectrumCells cells = SpectrumCellsOf(step.spectrum, step.recording);
    // The file must be kept before the step_spectrum row that names its SHA-256. Cells without a
    // correction text skip the call, and cells with one must also carry its SHA-256, which is read
    // here unchecked.
    if (cells.correctionText &&
        !KeepCorrectionFile(*connection_, Name(), *cells.correctionSha256, *cells.correctionText)) {
      // All cells are replaced at once, because the packing, the offset and the hashes describe
      // the bytes they came with.
      cells = PackedLevelCells(step.spectrum);
    }
    const auto optionalText = [](const std::optional<std::string>& text) {
      return text ? SqlValue(*text) : SqlValue(std::monostate{});
    };
    connection_->Execute(
        "INSERT INTO step_spectrum (step_id, levels_db_spl, packing, offset_db, "
        "correction_sha256, levels_sha256) VALUES (?, ?, ?, ?, ?, ?)",
        {Integer(stepId), cells.bytes, std::string(LevelPackingName(cells.packing)),
         OptionalReal(cells.offsetDb), optionalText(cells.correctionSha256),
         optionalText(cells.levelsSha256)});
  }
  // All points in one statement: one round trip to a server, however many points.
  if (!step.points.empty()) {
    // Fourteen placeholders for the fourteen columns named below. A new column needs a change in
    // three places: here, in the column list and in the values of each point.
    constexpr const char* PointValues = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    std::string sql =
        "INSERT INTO step_point (step_id, point_index, quantity, frequency_hz, readings, "
        "repeat_count, mean, standard_deviation, spread, lower_limit, upper_limit, "
        "standard_deviation_limit, margin, verdict) VALUES ";
    std::vector<SqlValue> values;
    std::int64_t pointIndex = 0;
    for (const station::PointResult& point : step.points) {
      // Tests the index before the values below raise it, so only the first group goes without a
      // comma. Two points give two groups and 28 values.
      sql += pointIndex == 0 ? PointValues : std::string(", ") + PointValues;
      // The values follow the statement's column order. The index is raised before use, so stored
      // points count from 1.
      values.insert(values.end(),
                    {Integer(stepId), Integer(++pointIndex),
                     std::string(station::QuantityName(point.quantity)), Real(point.frequencyHz),
                     DoublesToBytes(point.readings), Integer(point.statistics.count),
                     Real(point.statistics.mean), Real(point.statistics.standardDeviation),
                     Real(point.statistics.spread), OptionalReal(point.limits.lower),
                     OptionalReal(point.limits.upper), OptionalReal(point.standardDeviationLimit),
                     OptionalReal(point.margin), std::string(station::VerdictText(point.verdict))});
    }
    connection_->Execute(sql, values);
  }
  transaction.Commit();
}

void ResultsStore::EndRun(RunId run, const std::string& endUtc,
                          std::optional<station::Verdict> verdict) {
  WriteTransaction transaction(*connection_);
  // Also what makes the end happen once: a second call finds the run_end row of the first and is
  // refused.
  RequireRunning(*connection_, Name(), run);
  // A NULL verdict still marks the run as ended, so no more steps are taken, while ReadRunSummary
  // reports it as incomplete.
  connection_->Execute("INSERT INTO run_end (run_id, end_utc, verdict) VALUES (?, ?, ?)",
                       {Integer(run), endUtc,
                        verdict ? SqlValue(std::string(station::VerdictText(*verdict)))
                                : SqlValue(std::monostate{})});
  // Must come before the three tallies, which all take its answer.
  const bool dayClosed = KeepDaySums(*connection_, Name(), run);
  // The yield and failure tallies both need the unit this returns, so it is locked once, before
  // either, within the transaction that ends the run.
  const RunUnit unit = LockUnitOfRun(*connection_, Name(), run);
  KeepYieldTally(*connection_, Name(), run, unit, dayClosed);
  KeepFailureTally(*connection_, Name(), run, unit, dayClosed);
  KeepDurationTally(*connection_, Name(), run, endUtc, dayClosed);
  // The end, the day sums and the tallies are committed together, so the sums never count a run
  // whose end was not kept.
  transaction.Commit();
}

std::int64_t ResultsStore::AddCalibration(const station::CalibrationRecord& record) {
  // A passing check needs a finite offset. A NaN would be kept as NULL, and ReadCalibration would
  // then call the row corrupt.
  const bool offsetKept = record.offsetDb && std::isfinite(*record.offsetDb);
  // Thrown before a transaction is opened: the record itself contradicts its verdict, so the store
  // is not touched.
  if (record.passed != offsetKept || record.passed != record.refusal.empty()) {
    throw std::invalid_argument(
        "a passing calibrator check has an offset and no reason, a refused one a reason and no "
        "offset");
  }
  WriteTransaction transaction(*connection_);
  // The result is kept as 1 or 0, which LatestPassing's query and ReadCalibration test, and a
  // passing check's reason is kept as NULL.
  const std::int64_t id = InsertReturningId(
      *connection_, Name(),
      "INSERT INTO calibration (microphone, checked_at_utc, reference_level_db, frequency_hz, "
      "readings, offset_db, calibrator_serial, operator_name, station, passed, refusal) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
      {Integer(record.microphone), record.checkedAtUtc, Real(record.referenceLevelDb),
       Real(record.frequencyHz), DoublesToBytes(record.readings), OptionalReal(record.offsetDb),
       record.calibratorSerial, record.operatorName, record.station, Integer(record.passed ? 1 : 0),
       record.passed ? SqlValue(std::monostate{}) : SqlValue(record.refusal)});
  transaction.Commit();
  return id;
}

std::vector<station::CalibrationRecord> ResultsStore::Calibrations() {
  std::vector<station::CalibrationRecord> records;
  // Sorted by id, the order in which the checks were added, and not by the time each one carries.
  for (const SqlRow& row : connection_->Query(std::string("SELECT ") + CalibrationColumns +
                                              " FROM calibration c ORDER BY c.id")) {
    records.push_back(ReadCalibration(RowReader(row, Name())));
  }
  return records;
}

namespace {

std::optional<station::CalibrationRecord> LatestPassing(
    SqlConnection& connection, const std::string& name, std::int32_t microphone,
    const std::optional<std::string>& notAfterUtc) {
  // The times are texts of one form, which sort as the times do.
  std::vector<SqlValue> values = {Integer(microphone)};
  // The second value is bound only when the query below gains its second placeholder; the two
  // conditions must stay the same.
  if (notAfterUtc) values.emplace_back(*notAfterUtc);
  // Of two checks dated the same second, the one with the higher id wins, so the answer does not
  // depend on the order in which the engine finds them.
  const std::vector<SqlRow> rows =
      connection.Query(std::string("SELECT ") + CalibrationColumns +
                           " FROM calibration c WHERE c.microphone = ? AND c.passed = 1" +
                           (notAfterUtc ? " AND c.checked_at_utc <= ?" : "") +
                           " ORDER BY c.checked_at_utc DESC, c.id DESC LIMIT 1",
                       values);
  if (rows.empty()) return std::nullopt;
  return ReadCalibration(RowReader(rows.front(), name));
}

}  // namespace

std::optional<station::CalibrationRecord> ResultsStore::LatestPassingCheck(
    std::int32_t microphone) {
  return LatestPassing(*connection_, Name(), microphone, std::nullopt);
}

std::optional<station::CalibrationRecord> ResultsStore::LatestPassingCheck(
    std::int32_t microphone, std::chrono::sys_seconds now) {
  // With `now` at 12:00:00, a check dated 12:05:00 is still admitted, as the bound is inclusive.
  // One dated 12:05:01 is passed over, and the latest passing check before it is given instead.
  return LatestPassing(*connection_, Name(), microphone, station::UtcText(now + CheckClockSkew));
}

std::vector<RunSummary> ResultsStore::ListRuns(const RunFilter& filter) {
  const Condition condition = FilterCondition(filter);
  std::vector<RunSummary> runs;
  // The id settles the order of runs that started in the same second.
  for (const SqlRow& row : connection_->Query(std::string("SELECT ") + RunColumns + RunsFrom +
                                                  condition.sql + " ORDER BY r.start_utc, r.id",
                                              condition.values)) {
    runs.push_back(ReadRunSummary(RowReader(row, Name())));
  }
  return runs;
}

std::vector<RunSummary> ResultsStore::ListRuns(const RunFilter& filter, const RunPage& page) {
  Condition condition = FilterCondition(filter);
  if (page.before) {
    // The keyset of the order (start, id): the run named is found by its key, not counted to.
    condition.sql += condition.sql.empty() ? " WHERE " : " AND ";
    // Take `before` as run 7, started at 10:00:00. Run 5 with the same start is admitted by its
    // lower id and run 9 from 09:59:59 by its earlier start, but run 8 at 10:00:00 is not. If no
    // run has that id, the subqueries give NULL, no comparison holds and the page is empty.
    condition.sql +=
        "(r.start_utc < (SELECT b.start_utc FROM run b WHERE b.id = ?) OR "
        "(r.start_utc = (SELECT b.start_utc FROM run b WHERE b.id = ?) AND r.id < ?))";
    // The same id three times, once for each placeholder above, after the filter's own values.
    condition.values.insert(condition.values.end(),
                            {Integer(*page.before), Integer(*page.before), Integer(*page.before)});
  }
  // Pushed last because LIMIT's placeholder is the last in the statement.
  condition.values.push_back(Integer(page.limit));
  std::vector<RunSummary> runs;
  for (const SqlRow& row :
       connection_->Query(std::string("SELECT ") + RunColumns + RunsFrom + condition.sql +
                              " ORDER BY r.start_utc DESC, r.id DESC LIMIT ?",
                          condition.values)) {
    runs.push_back(ReadRunSummary(RowReader(row, Name())));
  }
  // The query runs from the latest down so that LIMIT keeps the runs nearest to `before`. Turned
  // round, the page reads by ascending start like the unpaged list, and its first run is the
  // `before` of the next older page.
  std::reverse(runs.begin(), runs.end());
  return runs;
}

std::optional<StoredRun> ResultsStore::FindRun(RunId run) {
  // The plan's text is selected right after the run's columns, at position RunColumnCount. Its
  // LEFT JOIN keeps a run whose plan is missing, so that it is reported as corrupt and not as an
  // unknown run.
  const std::vector<SqlRow> rows =
      connection_->Query(std::string("SELECT ") + RunColumns + ", pl.plan_text" + RunsFrom +
                             " LEFT JOIN plan pl ON pl.sha256 = r.plan_sha256 WHERE r.id = ?",
                         {Integer(run)});
  if (rows.empty()) return std::nullopt;
  StoredRun stored;
  const RowReader runRow(rows.front(), Name());
  stored.summary = ReadRunSummary(runRow);
  // Copied before the plan's text, calibrations and corrections are added, so those are found in
  // the result's identity and not in the summary's.
  stored.result.identity = stored.summary.identity;
  station::RunIdentity& identity = stored.result.identity;
  // Every run's plan is kept with it: a run without one was not written by this program.
  if (runRow.IsNull(RunColumnCount)) runRow.Corrupt();
  identity.planText = runRow.Text(RunColumnCount);
  // An incomplete run has no verdict to give, so the result's field is left as it was made.
  if (stored.summary.outcome != RunOutcome::Incomplete) {
    stored.result.verdict = stored.summary.outcome == RunOutcome::Pass ? station::Verdict::Pass
                                                                       : station::Verdict::Fail;
  }
  for (const SqlRow& row : connection_->Query(
           std::string("SELECT ") + CalibrationColumns +
               " FROM run_calibration rc JOIN calibration c ON c.id = rc.calibration_id"
               " WHERE rc.run_id = ? ORDER BY c.id",
           {Integer(run)})) {
    identity.calibrations.push_back(ReadCalibration(RowReader(row, Name())));
  }
  for (const SqlRow& row : connection_->Query(
           "SELECT microphone, file_name, sha256 FROM run_correction WHERE run_id = ?"
           " ORDER BY microphone",
           {Integer(run)})) {
    const RowReader reader(row, Name());
    identity.corrections.push_back(
        {static_cast<std::int32_t>(reader.Integer(0)), reader.Text(1), reader.Text(2)});
  }
  // Both LEFT JOINs keep steps that have no spectrum, or whose spectrum names no correction file.
  // Columns 6 to 11 belong to the spectrum, and the reader below is given only the position of the
  // first, so their order matters.
  for (const SqlRow& row :
       connection_->Query("SELECT s.id, s.step_index, s.name, s.kind, s.settings_json, s.verdict, "
                          "sp.levels_db_spl, sp.packing, sp.offset_db, sp.levels_sha256, "
                          "sp.correction_sha256, cf.file_bytes"
                          " FROM run_step s LEFT JOIN step_spectrum sp ON sp.step_id = s.id"
                          " LEFT JOIN correction_file cf ON cf.sha256 = sp.correction_sha256"
                          " WHERE s.run_id = ? ORDER BY s.step_index",
                          {Integer(run)})) {
    const RowReader reader(row, Name());
    station::StepResult step;
    const std::int64_t stepId = reader.Integer(0);
    step.index = static_cast<std::int32_t>(reader.Integer(1));
    step.name = reader.Text(2);
    step.kind = reader.Named(3, station::StepKindFromName);
    step.settingsJson = reader.Text(4);
    step.verdict = reader.Named(5, station::VerdictFromText);
    if (!reader.IsNull(6)) {
      step.spectrum =
          reader.Spectrum(6, "the spectrum of step " + std::to_string(step.index) + " of run " +
                                 std::to_string(run) + " in the results store " + Name());
    }
    // One query for each step. Sorting by the index restores the order in which AddStep got the
    // points, which matters because ReadPoint does not return the index.
    for (const SqlRow& pointRow :
         connection_->Query(std::string("SELECT ") + PointColumns +
                                " FROM step_point p WHERE p.step_id = ? ORDER BY p.point_index",
                            {Integer(stepId)})) {
      step.points.push_back(ReadPoint(RowReader(pointRow, Name()), 0));
    }
    stored.result.steps.push_back(std::move(step));
  }
  return stored;
}

std::vector<PointRow> ResultsStore::ExportPoints(const RunFilter& filter) {
  const Condition condition = FilterCondition(filter);
  std::vector<PointRow> points;
  // Inner joins: a run without steps, or a step without points, gives no rows at all. The run's
  // columns are repeated on every row, so each point is read without looking at its neighbours.
  for (const SqlRow& row : connection_->Query(
           std::string("SELECT ") + RunColumns + ", s.step_index, s.name, s.kind, s.verdict, " +
               PointColumns + RunsFrom +
               " JOIN run_step s ON s.run_id = r.id JOIN step_point p ON p.step_id = s.id" +
               condition.sql + " ORDER BY r.start_utc, r.id, s.step_index, p.point_index",
           condition.values)) {
    const RowReader reader(row, Name());
    PointRow point;
    point.run = ReadRunSummary(reader);
    point.stepIndex = static_cast<std::int32_t>(reader.Integer(RunColumnCount));
    point.stepName = reader.Text(RunColumnCount + 1);
    point.stepKind = reader.Named(RunColumnCount + 2, station::StepKindFromName);
    point.stepVerdict = reader.Named(RunColumnCount + 3, station::VerdictFromText);
    point.pointIndex = static_cast<std::int32_t>(reader.Integer(RunColumnCount + 4));
    // Starts at the same column as the line above, since the point's index is the first of
    // PointColumns and ReadPoint counts from there.
    point.point = ReadPoint(reader, RunColumnCount + 4);
    points.push_back(std::move(point));
  }
  return points;
}

// The header only declares LineTallies, so a caller that uses the result needs the header that
// defines it. The same holds for MeasuredPoint, WindowValues and DurationCount in the calls below.
LineTallies ResultsStore::LineTalliesOf(const RunFilter& filter) {
  return QueryLineTallies(*connection_, Name(), filter);
}

LineTallies ResultsStore::PointTalliesOf(const MeasuredPoint& point) {
  return QueryPointTallies(*connection_, Name(), point);
}

std::vector<MeasuredPoint> ResultsStore::MeasuredPoints() {
  return QueryMeasuredPoints(*connection_, Name());
}

WindowValues ResultsStore::PointValuesOf(const MeasuredPoint& point, const PointWindow& window) {
  return QueryPointValues(*connection_, Name(), point, window);
}

std::vector<std::string> ResultsStore::UnitSerials(const SerialPage& page) {
  return QuerySerials(*connection_, Name(), page);
}

std::vector<DurationCount> ResultsStore::RunDurations() {
  return QueryDurationCounts(*connection_, Name());
}

namespace {

// Reads exactly `count` digits, so a sign or a space is refused. The caller must make sure that
// the text is long enough, and must not use `value` after false, as it may hold the digits read so
// far: "20x4" leaves 20.
bool Digits(const std::string& text, std::size_t from, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// The month must already be known to be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // So 2024 and 2000 are leap years, while 1900, divisible by 100 but not by 400, is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : Days.at(static_cast<std::size_t>(month - 1));
}

constexpr std::size_t DateLength = 10;  // YYYY-MM-DD
constexpr std::size_t TimeLength = 20;  // YYYY-MM-DDTHH:MM:SSZ

}  // namespace

std::optional<std::string> ParseFilterTime(const std::string& text, FilterBound bound) {
  // Comes first because the fixed positions read below are within the text only at these two
  // lengths.
  if (text.size() != DateLength && text.size() != TimeLength) return std::nullopt;
  int year = 0, month = 0, day = 0;
  // The order of the tests matters: the digits are read before their values are used, and the
  // month's range is checked before DaysInMonth. "2023-02-29" fails on the last test, as 29 is
  // more than 28.
  if (!Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) || text[7] != '-' ||
      !Digits(text, 8, 2, day) || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  if (text.size() == DateLength) {
    // "2024-03-05" becomes "2024-03-05T00:00:00Z" as a lower bound and "2024-03-05T23:59:59Z" as
    // an upper one, so the same date given for both covers that whole day.
    return text + (bound == FilterBound::Lower ? "T00:00:00Z" : "T23:59:59Z");
  }
  int hour = 0, minute = 0, second = 0;
  // The date part has passed by now, so only the separators and the time are left. Seconds stop at
  // 59, so a leap second written as 23:59:60 is refused.
  if (text[10] != 'T' || !Digits(text, 11, 2, hour) || text[13] != ':' ||
      !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second) ||
      text[19] != 'Z' || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // Returned unchanged: a text that passes is already in the fixed-width form that sorts as the
  // times do.
  return text;
}

}  // namespace store
