#include "store/Schema.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/DurationTallies.h"
#include "store/FailureTallies.h"
#include "store/StoreFailure.h"
#include "store/YieldTallies.h"

namespace store {
namespace {

constexpr const char* VersionKey = "schema_version";
constexpr std::int64_t YieldTalliesVersion = 5;
constexpr std::int64_t FailureTalliesVersion = 6;

// Columns several tables share, in the statements below. The yields' tallies after a change's
// run_id (store/YieldTallies.h), the same in the line's and the stations' tables, to the
// statement's end:
const std::string YieldTallyColumns =
    " plan_name TEXT NOT NULL,"
    " station TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " units INTEGER NOT NULL,"
    " runs INTEGER NOT NULL,"
    " incomplete_runs INTEGER NOT NULL,"
    " first_completed INTEGER NOT NULL,"
    " first_passed INTEGER NOT NULL,"
    " passed_by_second INTEGER NOT NULL,"
    " last_completed INTEGER NOT NULL,"
    " last_passed INTEGER NOT NULL)";
// A step's or point's key in the day sums and the failures' tallies:
const std::string PointKeyColumnsSql =
    " plan_name TEXT NOT NULL,"
    " step_index INTEGER NOT NULL,"
    " step_name TEXT NOT NULL,"
    " point_index INTEGER NOT NULL,"
    " quantity TEXT NOT NULL,"
    " frequency_hz {real} NOT NULL,";

// The statements of each version, in the engines' common SQL; {id}, {real} and {bytes} stand for
// the engine's type names. A released version's statements never change.
const std::vector<std::string> Version1 = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE run ("
    " id {id},"
    " serial TEXT NOT NULL,"
    " operator_name TEXT NOT NULL,"
    " station TEXT NOT NULL,"
    " start_utc TEXT NOT NULL,"
    " plan_name TEXT NOT NULL,"
    " plan_file TEXT NOT NULL,"
    " plan_sha256 TEXT NOT NULL,"
    " plan_text TEXT NOT NULL,"
    " software_version TEXT NOT NULL,"
    " device_library_version TEXT NOT NULL)",
    "CREATE INDEX run_by_serial ON run (serial)",
    "CREATE INDEX run_by_start ON run (start_utc)",
    "CREATE TABLE run_step ("
    " id {id},"
    " run_id BIGINT NOT NULL REFERENCES run (id),"
    " step_index INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " kind TEXT NOT NULL,"
    " settings_json TEXT NOT NULL,"
    " verdict TEXT NOT NULL,"
    " UNIQUE (run_id, step_index))",
    "CREATE TABLE step_spectrum ("
    " step_id BIGINT PRIMARY KEY REFERENCES run_step (id),"
    " levels_db_spl {bytes} NOT NULL)",
    "CREATE TABLE step_point ("
    " id {id},"
    " step_id BIGINT NOT NULL REFERENCES run_step (id),"
    " point_index INTEGER NOT NULL,"
    " quantity TEXT NOT NULL,"
    " frequency_hz {real} NOT NULL,"
    " readings {bytes} NOT NULL,"
    " repeat_count INTEGER NOT NULL,"
    " mean {real},"
    " standard_deviation {real},"
    " spread {real},"
    " lower_limit {real},"
    " upper_limit {real},"
    " standard_deviation_limit {real},"
    " margin {real},"
    " verdict TEXT NOT NULL,"
    " UNIQUE (step_id, point_index))",
    "CREATE TABLE run_end ("
    " run_id BIGINT PRIMARY KEY REFERENCES run (id),"
    " end_utc TEXT NOT NULL,"
    " verdict TEXT)",
};

// Version 1 to 2.
const std::vector<std::string> Version2 = {
    "CREATE TABLE calibration ("
    " id {id},"
    " microphone INTEGER NOT NULL,"
    " checked_at_utc TEXT NOT NULL,"
    " reference_level_db {real} NOT NULL,"
    " frequency_hz {real} NOT NULL,"
    " readings {bytes} NOT NULL,"
    " offset_db {real},"
    " calibrator_serial TEXT NOT NULL,"
    " operator_name TEXT NOT NULL,"
    " station TEXT NOT NULL,"
    " passed INTEGER NOT NULL CHECK (passed IN (0, 1)))",
    "CREATE INDEX calibration_by_microphone ON calibration (microphone, checked_at_utc)",
    "CREATE TABLE run_calibration ("
    " run_id BIGINT NOT NULL REFERENCES run (id),"
    " calibration_id BIGINT NOT NULL REFERENCES calibration (id),"
    " PRIMARY KEY (run_id, calibration_id))",
    "CREATE TABLE run_correction ("
    " run_id BIGINT NOT NULL REFERENCES run (id),"
    " microphone INTEGER NOT NULL,"
    " file_name TEXT NOT NULL,"
    " sha256 TEXT NOT NULL,"
    " PRIMARY KEY (run_id, microphone))",
};

// Version 2 to 3. A refused check applies no offset: the 0 or the mean an older program kept for
// it goes, and the reason it did not keep is said to be lost. A quantity is stored by the name the
// reports give it.
const std::vector<std::string> Version3 = {
    "ALTER TABLE calibration ADD COLUMN refusal TEXT",
    "UPDATE calibration SET offset_db = NULL,"
    " refusal = 'refused before the store kept the reasons (schema version 2)'"
    " WHERE passed = 0",
    "UPDATE step_point SET quantity = 'max_frequency_hz' WHERE quantity = 'maximum_frequency_hz'",
};

// Version 3 to 4: a run's bytes. A plan's text is kept once, under its SHA-256, not in every run
// of it; its runs name it by the SHA-256 they kept (two texts under one SHA-256 are a store
// written otherwise, and its migration fails on the key, leaving the store as it was). A spectrum
// says how its levels are packed: the ones written before stay as they were, byte for byte. The
// pages of the list go by start and number, one index for both engines. Each station keeps its
// points' sums per day (store/DaySums.h): a store migrated holds none, and its statistics are
// read from its rows until its stations close their days. The failed steps and points have
// indexes of their own, and the runs one in the order of the units' attempts.
const std::vector<std::string> Version4 = {
    "CREATE TABLE plan (sha256 TEXT PRIMARY KEY, plan_text TEXT NOT NULL)",
    "INSERT INTO plan (sha256, plan_text) SELECT DISTINCT plan_sha256, plan_text FROM run",
    "ALTER TABLE run DROP COLUMN plan_text",
    "ALTER TABLE step_spectrum ADD COLUMN packing TEXT NOT NULL DEFAULT 'binary64'",
    "DROP INDEX run_by_start",
    "CREATE INDEX run_by_start_and_id ON run (start_utc, id)",
    "CREATE INDEX run_by_station ON run (station, start_utc)",
    "CREATE INDEX run_by_unit ON run (plan_name, serial, start_utc, id)",
    "CREATE INDEX run_step_failed ON run_step (run_id) WHERE verdict = 'FAIL'",
    "CREATE INDEX step_point_failed ON step_point (step_id) WHERE verdict = 'FAIL'",
    "CREATE TABLE station_day ("
    " station TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " PRIMARY KEY (station, day))",
    "CREATE TABLE point_sums ("
    " day TEXT NOT NULL," +
        PointKeyColumnsSql +
        " station TEXT NOT NULL,"
        " lower_limit {real},"
        " upper_limit {real},"
        " all_count INTEGER NOT NULL,"
        " all_sum {real},"
        " all_squares {real},"
        " all_minimum {real},"
        " all_maximum {real},"
        " passing_count INTEGER NOT NULL,"
        " passing_sum {real},"
        " passing_squares {real},"
        " passing_minimum {real},"
        " passing_maximum {real},"
        " beyond_limits INTEGER NOT NULL,"
        " unmeasured INTEGER NOT NULL)",
};

// Version 4 to 5. The yields' tallies (store/YieldTallies.h), each run's change of its unit's
// yields and their sums per day, and the runs of closed days that had not ended when their day was
// closed (store/DaySums.h), so that the statistics find the runs beyond the sums by their few
// rows. The tallies of the runs ended before are summed by the migration itself
// (TallyEndedRuns), and so are their durations (store/DurationTallies.h, TallyEndedDurations); the
// runs not ended of the days closed are the open runs. A tone's spectrum may be kept as the
// recording it is computed from (store/StoredSpectrum.h): the check's offset its levels took, the
// correction curve's file after it (its bytes kept once per SHA-256 and named by it, as a plan's
// text is), and the SHA-256 of the levels that its recomputation must give. The spectra written
// before keep their packing and bytes.
const std::vector<std::string> Version5 = {
    "CREATE TABLE yield_change ("
    " run_id BIGINT NOT NULL REFERENCES run (id)," +
        YieldTallyColumns,
    "CREATE INDEX yield_change_by_run ON yield_change (run_id)",
    "CREATE TABLE yield_sums (" + YieldTallyColumns,
    "CREATE TABLE open_run (run_id BIGINT PRIMARY KEY REFERENCES run (id))",
    "INSERT INTO open_run (run_id) SELECT r.id FROM run r"
    " WHERE NOT EXISTS (SELECT 1 FROM run_end e WHERE e.run_id = r.id)"
    " AND substr(r.start_utc, 1, 10) <="
    " (SELECT MAX(d.day) FROM station_day d WHERE d.station = r.station)",
    "CREATE TABLE correction_file (sha256 TEXT PRIMARY KEY, file_bytes {bytes} NOT NULL)",
    "ALTER TABLE step_spectrum ADD COLUMN offset_db {real}",
    "ALTER TABLE step_spectrum ADD COLUMN correction_sha256 TEXT",
    "ALTER TABLE step_spectrum ADD COLUMN levels_sha256 TEXT",
    // The runs' durations (store/DurationTallies.h), counted as the yields are.
    "CREATE TABLE duration_change ("
    " run_id BIGINT NOT NULL REFERENCES run (id),"
    " station TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " seconds BIGINT NOT NULL)",
    "CREATE INDEX duration_change_by_run ON duration_change (run_id)",
    "CREATE TABLE duration_sums ("
    " station TEXT NOT NULL,"
    " day TEXT NOT NULL,"
    " seconds BIGINT NOT NULL,"
    " runs BIGINT NOT NULL)",
    // A point's page reads the latest runs of its plan (store/PageQueries.h).
    "CREATE INDEX run_by_plan ON run (plan_name, start_utc, id)",
};

// Version 5 to 6. The failures' tallies (store/FailureTallies.h): each ended run's failed steps
// and points, with its unit, station and start and what they add to the sums of its day, and
// those sums per closed day; and each station's own yields. The runs ended before are summed by
// the migration itself (TallyEndedFailures, TallyEndedRuns).
const std::vector<std::string> Version6 = {
    "CREATE TABLE failure_change ("
    " run_id BIGINT NOT NULL REFERENCES run (id),"
    " serial TEXT NOT NULL,"
    " station TEXT NOT NULL,"
    " start_utc TEXT NOT NULL," +
        PointKeyColumnsSql +
        " units INTEGER NOT NULL,"
        " runs INTEGER NOT NULL)",
    "CREATE INDEX failure_change_by_run ON failure_change (run_id)",
    // Each station's own yields (store/YieldTallies.h), counted as the line's are.
    "CREATE TABLE station_yield_change ("
    " run_id BIGINT NOT NULL REFERENCES run (id)," +
        YieldTallyColumns,
    "CREATE INDEX station_yield_change_by_run ON station_yield_change (run_id)",
    "CREATE TABLE station_yield_sums (" + YieldTallyColumns,
    "CREATE TABLE failure_sums (" + PointKeyColumnsSql +
        " units BIGINT NOT NULL,"
        " runs BIGINT NOT NULL)",
};

// Migrations[v - 2] takes a store from version v - 1 to v.
const std::array<const std::vector<std::string>*, CurrentSchemaVersion - 1> Migrations = {
    &Version2, &Version3, &Version4, &Version5, &Version6};

// Takes its own copy of the statement, so the shared version lists keep their placeholders. With
// the SQLite dialect, "id {id}" becomes "id INTEGER PRIMARY KEY".
std::string ForDialect(std::string statement, const SqlDialect& dialect) {
  const std::array<std::pair<std::string_view, std::string_view>, 3> names = {
      {{"{id}", dialect.identity}, {"{real}", dialect.real}, {"{bytes}", dialect.bytes}}};
  for (const auto& [name, type] : names) {
    // The search resumes after the inserted type name, so inserted text is not scanned again for
    // the same placeholder.
    for (std::size_t at = statement.find(name); at != std::string::npos;
         at = statement.find(name, at + type.size())) {
      statement.replace(at, name.size(), type);
    }
  }
  return statement;
}

// One statement per call: SQLite's prepare compiles just the first statement of a text, so several
// joined in one string would not all run.
void ExecuteAll(SqlConnection& connection, const std::vector<std::string>& statements) {
  for (const std::string& statement : statements) {
    connection.Execute(ForDialect(statement, connection.Dialect()));
  }
}

// An UPDATE changes nothing when the row is absent, so this relies on the row CreateVersion1
// inserted.
void RecordVersion(SqlConnection& connection, std::int64_t version) {
  connection.Execute("UPDATE meta SET value = ? WHERE key = ?",
                     {std::to_string(version), std::string(VersionKey)});
}

// Records 1 even when the current version is higher: PrepareSchema reads that 1 back and runs the
// migrations from there.
void CreateVersion1(SqlConnection& connection) {
  ExecuteAll(connection, Version1);
  connection.Execute("INSERT INTO meta (key, value) VALUES (?, ?)",
                     {std::string(VersionKey), std::string("1")});
}

void Migrate(SqlConnection& connection, std::int64_t from, std::int64_t to) {
  for (std::int64_t version = from + 1; version <= to; ++version) {
    ExecuteAll(connection, *Migrations.at(static_cast<std::size_t>(version - 2)));
    if (version == YieldTalliesVersion) {
      TallyEndedRuns(connection, "being migrated", YieldScope::Line);
      TallyEndedDurations(connection, "being migrated");
    }
    if (version == FailureTalliesVersion) {
      TallyEndedFailures(connection, "being migrated");
      TallyEndedRuns(connection, "being migrated", YieldScope::Station);
    }
  }
  RecordVersion(connection, to);
}

constexpr const char* OwnerMust = ": run `quorva-measure store init` as the store's owner";

}  // namespace

std::vector<std::string> SchemaStatements() {
  std::vector<std::string> statements = Version1;
  for (const std::vector<std::string>* migration : Migrations)
    statements.insert(statements.end(), migration->begin(), migration->end());
  return statements;
}

void CreateSchemaAtVersion(SqlConnection& connection, std::int64_t version) {
  CreateVersion1(connection);
  if (version > 1) Migrate(connection, 1, version);
}

// Gives 0 when the row is missing or its value is not a text of digits, which PrepareSchema
// refuses as unreadable. The meta table must exist, or the query itself throws; PrepareSchema
// checks for it first.
std::int64_t StoredSchemaVersion(SqlConnection& connection) {
  const std::vector<SqlRow> rows =
      connection.Query("SELECT value FROM meta WHERE key = ?", {std::string(VersionKey)});
  if (rows.empty() || !std::holds_alternative<std::string>(rows.front().front())) return 0;
  const std::string& text = std::get<std::string>(rows.front().front());
  std::int64_t version = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    // Builds the number digit by digit: "12" gives 1, then 1 * 10 + 2 = 12.
    version = version * 10 + (c - '0');
  }
  return version;
}

SchemaVersions PrepareSchema(SqlConnection& connection, const std::string& name,
                             SchemaChange change) {
  const auto refuseVersion = [&](std::int64_t version) {
    if (version < 1) {
      throw StoreFailure("the results store " + name + " records no schema version it can read");
    }
    if (version > CurrentSchemaVersion) {
      throw StoreFailure("the results store " + name + " has schema version " +
                         std::to_string(version) + ", newer than the version " +
                         std::to_string(CurrentSchemaVersion) +
                         " this quorva-measure reads: use a newer quorva-measure");
    }
  };
  // Most opens find the store current: they only read. One that may not change the schema is
  // told so before it tries what its role may not do.
  const bool exists = connection.TableExists("meta");
  const std::int64_t found = exists ? StoredSchemaVersion(connection) : 0;
  if (found == CurrentSchemaVersion) return {found, found};
  if (change == SchemaChange::None) {
    if (!exists) throw StoreFailure("the results store " + name + " holds no results" + OwnerMust);
    refuseVersion(found);
    throw StoreFailure("the results store " + name + " has schema version " +
                       std::to_string(found) + ", older than the version " +
                       std::to_string(CurrentSchemaVersion) + " this quorva-measure writes" +
                       OwnerMust);
  }
  WriteTransaction transaction(connection);
  connection.LockSchema();
  // Another process may have created or migrated it while this one waited for the lock.
  const bool existed = connection.TableExists("meta");
  if (!existed) CreateVersion1(connection);
  const std::int64_t version = StoredSchemaVersion(connection);
  refuseVersion(version);
  if (version < CurrentSchemaVersion) Migrate(connection, version, CurrentSchemaVersion);
  transaction.Commit();
  return {existed ? version : 0, CurrentSchemaVersion};
}

}  // namespace store
