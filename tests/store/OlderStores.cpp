/*
 * Puts a store into the shape of an earlier schema and fills it by plain SQL, so that a migration
 * has old rows to work on. For version 5, runs already written through the store stay and only
 * later tables go. For an older version the tables are recreated empty and each run is then
 * inserted by hand. The version given to both steps must be the same, since it decides which
 * columns and tables the inserts name.
 */
#include "tests/store/OlderStores.h"

#include <string>
#include <vector>

#include "station/ResultNames.h"
#include "store/DoubleBytes.h"
#include "store/LevelPacking.h"
#include "store/Schema.h"
#include "store/SchemaObjects.h"

namespace {

// An absent limit or margin becomes NULL, which keeps it apart from a real 0.0.
store::SqlValue Optional(const std::optional<double>& value) {
  if (!value) return std::monostate{};
  return *value;
}

// The statement must end in RETURNING id; if no row comes back, at(0) throws.
std::int64_t InsertedId(store::SqlConnection& connection, const std::string& sql,
                        const std::vector<store::SqlValue>& values) {
  return std::get<std::int64_t>(connection.Query(sql, values).at(0).at(0));
}

}  // namespace

void LeaveAsVersion5(store::SqlConnection& owner) {
  store::WriteTransaction transaction(owner);
  for (const char* table :
       {"failure_change", "failure_sums", "station_yield_change", "station_yield_sums"})
    owner.Execute(std::string("DROP TABLE ") + table);
  // Changed in the same transaction as the drops, so that the number and the tables agree once it
  // commits.
  owner.Execute("UPDATE meta SET value = '5' WHERE key = 'schema_version'");
  transaction.Commit();
}

void RecreateAtVersion(store::SqlConnection& owner, std::int64_t version) {
  const std::vector<store::SchemaObject>& objects = store::ExpectedSchemaObjects();
  // Goes backwards through the list so that tables created later, which may refer to earlier ones,
  // are dropped first. Indexes need no drop of their own, as they go with their table.
  for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
    if (object->kind == "table" && owner.TableExists(object->name))
      owner.Execute("DROP TABLE " + object->name);
  }
  store::WriteTransaction transaction(owner);
  store::CreateSchemaAtVersion(owner, version);
  transaction.Commit();
}

store::RunId WriteAsOlderVersion(store::SqlConnection& connection, const station::RunResult& run,
                                 std::int64_t version, bool ended) {
  const station::RunIdentity& identity = run.identity;
  const bool planApart = version >= 4;
  store::WriteTransaction transaction(connection);
  // The order here must follow the column list of the INSERT below. The plan's text, when it
  // belongs to the row, falls between the hash and the software version: version 3 binds ten
  // values, version 4 nine.
  std::vector<store::SqlValue> runValues = {
      identity.serial,   identity.operatorName, identity.station,   identity.startUtc,
      identity.planName, identity.planFile,     identity.planSha256};
  if (planApart) {
    // Runs of one plan share its row: a second run with the same hash leaves the first text in
    // place.
    connection.Execute(
        "INSERT INTO plan (sha256, plan_text) VALUES (?, ?) ON CONFLICT (sha256) DO NOTHING",
        {identity.planSha256, identity.planText});
  } else {
    runValues.emplace_back(identity.planText);
  }
  runValues.insert(runValues.end(), {identity.softwareVersion, identity.deviceLibraryVersion});
  const std::int64_t id = InsertedId(
      connection,
      std::string("INSERT INTO run (serial, operator_name, station, start_utc, plan_name, "
                  "plan_file, plan_sha256, ") +
          (planApart ? "" : "plan_text, ") + "software_version, device_library_version) VALUES (" +
          (planApart ? "" : "?, ") + "?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
      runValues);
  for (const station::StepResult& step : run.steps) {
    const std::int64_t stepId = InsertedId(
        connection,
        "INSERT INTO run_step (run_id, step_index, name, kind, settings_json, verdict) "
        "VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
        {id, std::int64_t{step.index}, step.name, std::string(station::StepKindName(step.kind)),
         step.settingsJson, std::string(station::VerdictText(step.verdict))});
    if (!step.spectrum.empty() && planApart) {
      connection.Execute(
          "INSERT INTO step_spectrum (step_id, levels_db_spl, packing) VALUES (?, ?, ?)",
          {stepId, store::PackLevels(step.spectrum),
           std::string(store::LevelPackingName(store::LevelPacking::ZlibPlanes))});
    } else if (!step.spectrum.empty()) {
      connection.Execute("INSERT INTO step_spectrum (step_id, levels_db_spl) VALUES (?, ?)",
                         {stepId, store::DoublesToBytes(step.spectrum)});
    }
    // Incremented before use, so three points are numbered 1, 2 and 3; the failure figures use 0
    // for the step itself.
    std::int64_t pointIndex = 0;
    for (const station::PointResult& point : step.points) {
      connection.Execute(
          "INSERT INTO step_point (step_id, point_index, quantity, frequency_hz, readings, "
          "repeat_count, mean, standard_deviation, spread, lower_limit, upper_limit, "
          "standard_deviation_limit, margin, verdict) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {stepId, ++pointIndex, std::string(station::QuantityName(point.quantity)),
           point.frequencyHz, store::DoublesToBytes(point.readings),
           std::int64_t{point.statistics.count}, point.statistics.mean,
           point.statistics.standardDeviation, point.statistics.spread,
           Optional(point.limits.lower), Optional(point.limits.upper),
           Optional(point.standardDeviationLimit), Optional(point.margin),
           std::string(station::VerdictText(point.verdict))});
    }
  }
  // A run still open has no run_end row, while one ended without a verdict has a row whose verdict
  // is NULL.
  if (ended) {
    connection.Execute(
        "INSERT INTO run_end (run_id, end_utc, verdict) VALUES (?, ?, ?)",
        {id, identity.endUtc,
         run.verdict ? store::SqlValue(std::string(station::VerdictText(*run.verdict)))
                     : store::SqlValue(std::monostate{})});
  }
  transaction.Commit();
  return id;
}
