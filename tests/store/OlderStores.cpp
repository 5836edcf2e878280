#include "tests/store/OlderStores.h"

#include <string>
#include <vector>

#include "station/ResultNames.h"
#include "store/DoubleBytes.h"
#include "store/Schema.h"
#include "store/SchemaObjects.h"

namespace {

store::SqlValue Optional(const std::optional<double>& value) {
  if (!value) return std::monostate{};
  return *value;
}

std::int64_t InsertedId(store::SqlConnection& connection, const std::string& sql,
                        const std::vector<store::SqlValue>& values) {
  return std::get<std::int64_t>(connection.Query(sql, values).at(0).at(0));
}

}  // namespace

void RecreateAtVersion(store::SqlConnection& owner, std::int64_t version) {
  const std::vector<store::SchemaObject>& objects = store::ExpectedSchemaObjects();
  for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
    if (object->kind == "table" && owner.TableExists(object->name))
      owner.Execute("DROP TABLE " + object->name);
  }
  store::WriteTransaction transaction(owner);
  store::CreateSchemaAtVersion(owner, version);
  transaction.Commit();
}

namespace {

// The steps and the end (when `ended`) of run `id`, as versions 1 to 4 wrote them.
void WriteStepsAndEnd(store::SqlConnection& connection, std::int64_t id,
                      const station::RunResult& run, bool ended) {
  const station::RunIdentity& identity = run.identity;
  for (const station::StepResult& step : run.steps) {
    const std::int64_t stepId = InsertedId(
        connection,
        "INSERT INTO run_step (run_id, step_index, name, kind, settings_json, verdict) "
        "VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
        {id, std::int64_t{step.index}, step.name, std::string(station::StepKindName(step.kind)),
         step.settingsJson, std::string(station::VerdictText(step.verdict))});
    if (!step.spectrum.empty()) {
      connection.Execute("INSERT INTO step_spectrum (step_id, levels_db_spl) VALUES (?, ?)",
                         {stepId, store::DoublesToBytes(step.spectrum)});
    }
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
  if (!ended) return;
  connection.Execute("INSERT INTO run_end (run_id, end_utc, verdict) VALUES (?, ?, ?)",
                     {id, identity.endUtc,
                      run.verdict ? store::SqlValue(std::string(station::VerdictText(*run.verdict)))
                                  : store::SqlValue(std::monostate{})});
}

}  // namespace

store::RunId WriteBeforeVersion4(store::SqlConnection& connection, const station::RunResult& run) {
  const station::RunIdentity& identity = run.identity;
  store::WriteTransaction transaction(connection);
  const std::int64_t id = InsertedId(
      connection,
      "INSERT INTO run (serial, operator_name, station, start_utc, plan_name, plan_file, "
      "plan_sha256, plan_text, software_version, device_library_version) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
      {identity.serial, identity.operatorName, identity.station, identity.startUtc,
       identity.planName, identity.planFile, identity.planSha256, identity.planText,
       identity.softwareVersion, identity.deviceLibraryVersion});
  WriteStepsAndEnd(connection, id, run, true);
  transaction.Commit();
  return id;
}

store::RunId WriteAtVersion4(store::SqlConnection& connection, const station::RunResult& run,
                             bool ended) {
  const station::RunIdentity& identity = run.identity;
  store::WriteTransaction transaction(connection);
  connection.Execute(
      "INSERT INTO plan (sha256, plan_text) VALUES (?, ?) ON CONFLICT (sha256) DO NOTHING",
      {identity.planSha256, identity.planText});
  const std::int64_t id = InsertedId(
      connection,
      "INSERT INTO run (serial, operator_name, station, start_utc, plan_name, plan_file, "
      "plan_sha256, software_version, device_library_version) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
      {identity.serial, identity.operatorName, identity.station, identity.startUtc,
       identity.planName, identity.planFile, identity.planSha256, identity.softwareVersion,
       identity.deviceLibraryVersion});
  WriteStepsAndEnd(connection, id, run, ended);
  transaction.Commit();
  return id;
}
