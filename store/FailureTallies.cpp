#include "store/FailureTallies.h"

#include <map>
#include <set>

#include "station/ResultNames.h"

namespace store {
namespace {

// The program's own verdict text in the statement, not a value: the engines use the indexes of
// the failed steps and points (store/Schema.cpp) only for a statement that names it.
std::string Failed(const char* column) {
  return std::string(column) + " = '" + station::VerdictText(station::Verdict::Fail) + "'";
}

// The runs and units a step or point adds to the tallies.
struct Added {
  std::int64_t units = 0;
  std::int64_t runs = 0;
};

// The run a change row is of: its number, unit, station and start.
struct ChangeOf {
  RunId run = 0;
  std::string serial;
  std::string station;
  std::string startUtc;
};

// A row of failure_sums, or with `change` of failure_change.
void Append(SqlConnection& connection, const PointKey& key, const Added& added,
            const std::optional<ChangeOf>& change) {
  std::vector<SqlValue> values;
  if (change)
    values.insert(values.end(), {change->run, change->serial, change->station, change->startUtc});
  values.insert(values.end(),
                {key.plan, std::int64_t{key.stepIndex}, key.stepName, std::int64_t{key.pointIndex},
                 key.quantity, key.frequencyHz, added.units, added.runs});
  connection.Execute(
      std::string("INSERT INTO ") +
          (change ? "failure_change (run_id, serial, station, start_utc, " : "failure_sums (") +
          FailureKeyColumns() + ", units, runs) VALUES (" + (change ? "?, ?, ?, ?, " : "") +
          "?, ?, ?, ?, ?, ?, ?, ?)",
      values);
}

}  // namespace

std::string FailedRowsSql(const std::string& from, const std::string& where) {
  const std::string steps = from + " JOIN run_step s ON s.run_id = r.id";
  const auto failedIn = [&](const char* column) {
    return (where.empty() ? " WHERE " : where + " AND ") + Failed(column);
  };
  return "SELECT r.id AS run_id, r.plan_name AS plan_name, s.step_index AS step_index, s.name AS "
         "step_name, p.point_index AS point_index, COALESCE(p.quantity, '') AS quantity, "
         "COALESCE(p.frequency_hz, 0) AS frequency_hz, r.serial AS serial, e.run_id AS ended, "
         "r.station AS station, r.start_utc AS start_utc" +
         steps + " JOIN step_point p ON p.step_id = s.id" + failedIn("p.verdict") +
         " UNION ALL SELECT r.id, r.plan_name, s.step_index, s.name, 0, '', 0, r.serial, e.run_id, "
         "r.station, r.start_utc" +
         steps + failedIn("s.verdict");
}

std::vector<SqlValue> FailedRowsValues(const std::vector<SqlValue>& values) {
  std::vector<SqlValue> twice = values;
  twice.insert(twice.end(), values.begin(), values.end());
  return twice;
}

FailureTally ReadFailedRow(const RowReader& reader, bool talliedWhenEnded) {
  FailureTally failure;
  failure.run = reader.Integer(0);
  failure.key = ReadFailureKey(reader, 1);
  failure.serial = reader.Text(7);
  failure.tallied = talliedWhenEnded && !reader.IsNull(8);
  return failure;
}

void KeepFailureTally(SqlConnection& connection, const std::string& name, RunId run,
                      const RunUnit& unit, bool dayClosed) {
  // Every failure of the unit's ended runs, this one's among them, by the unit's index and the
  // indexes of the failed steps and points.
  std::vector<PointKey> failedHere;
  std::set<PointKey, PointKeyOrder> failedBefore;
  ChangeOf change{run, unit.serial, {}, {}};
  for (const SqlRow& row :
       connection.Query(FailedRowsSql(" FROM run r JOIN run_end e ON e.run_id = r.id",
                                      " WHERE r.plan_name = ? AND r.serial = ?"),
                        FailedRowsValues({unit.plan, unit.serial}))) {
    const RowReader reader(row, name);
    FailureTally failure = ReadFailedRow(reader, true);
    if (failure.run == run) {
      change.station = reader.Text(9);
      change.startUtc = reader.Text(10);
      failedHere.push_back(std::move(failure.key));
    } else {
      failedBefore.insert(std::move(failure.key));
    }
  }
  for (const PointKey& key : failedHere) {
    const Added added{failedBefore.count(key) == 0 ? 1 : 0, 1};
    // A run of a closed day goes into the sums at once, and its change adds nothing more.
    Append(connection, key, dayClosed ? Added{} : added, change);
    if (dayClosed) Append(connection, key, added, std::nullopt);
  }
}

void SumFailureChanges(SqlConnection& connection, const std::string& where,
                       const std::vector<SqlValue>& values) {
  // The runs first, by their station's index, then their changes.
  connection.Execute("INSERT INTO failure_sums (" + FailureKeyColumns() + ", units, runs) SELECT " +
                         FailureKeyColumns("c.") +
                         ", SUM(c.units), SUM(c.runs) FROM run r CROSS JOIN failure_change c"
                         " WHERE c.run_id = r.id AND " +
                         where + " GROUP BY " + FailureKeyColumns("c."),
                     values);
}

void TallyEndedFailures(SqlConnection& connection, const std::string& name) {
  std::map<PointKey, std::pair<std::set<std::string>, std::int64_t>, PointKeyOrder> failed;
  for (const SqlRow& row :
       connection.Query(FailedRowsSql(" FROM run r JOIN run_end e ON e.run_id = r.id", ""),
                        FailedRowsValues({}))) {
    FailureTally failure = ReadFailedRow(RowReader(row, name), true);
    auto& [units, runs] = failed[failure.key];
    units.insert(std::move(failure.serial));
    ++runs;
  }
  for (const auto& [key, tally] : failed) {
    Append(connection, key, {static_cast<std::int64_t>(tally.first.size()), tally.second},
           std::nullopt);
  }
  // Their rows, which the filters read, adding nothing to the sums.
  connection.Execute("INSERT INTO failure_change (run_id, serial, station, start_utc, " +
                     FailureKeyColumns() +
                     ", units, runs) SELECT f.run_id, f.serial, f.station, f.start_utc, " +
                     FailureKeyColumns("f.") + ", 0, 0 FROM (" +
                     FailedRowsSql(" FROM run r JOIN run_end e ON e.run_id = r.id", "") + ") f");
}

std::string FailureKeyColumns(const std::string& prefix) {
  std::string columns;
  for (const char* name :
       {"plan_name", "step_index", "step_name", "point_index", "quantity", "frequency_hz"}) {
    columns += (columns.empty() ? "" : ", ") + prefix + name;
  }
  return columns;
}

PointKey ReadFailureKey(const RowReader& reader, std::size_t first) {
  PointKey key;
  key.plan = reader.Text(first);
  key.stepIndex = static_cast<std::int32_t>(reader.Integer(first + 1));
  key.stepName = reader.Text(first + 2);
  key.pointIndex = static_cast<std::int32_t>(reader.Integer(first + 3));
  key.quantity = reader.Text(first + 4);
  key.frequencyHz = reader.Real(first + 5);
  return key;
}

}  // namespace store
