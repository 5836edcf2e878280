#include "store/DaySums.h"

#include "store/DurationTallies.h"
#include "store/FailureTallies.h"
#include "store/PointSumsSql.h"
#include "store/RowReader.h"
#include "store/YieldTallies.h"

namespace store {
namespace {

constexpr std::size_t DayLength = 10;  // YYYY-MM-DD, the start of a UTC time text
constexpr const char* FirstSecond = "T00:00:00Z";
constexpr const char* LastSecond = "T23:59:59Z";
constexpr const char* Day = "substr(r.start_utc, 1, 10)";

// Sums the limited points of the ended runs the condition `where` admits (on r and e, with its
// values) into rows of point_sums, one per day and point.
void AppendSums(SqlConnection& connection, const std::string& where,
                const std::vector<SqlValue>& values) {
  connection.Execute(
      std::string("INSERT INTO point_sums (day, plan_name, step_index, step_name, point_index, "
                  "quantity, frequency_hz, station, lower_limit, upper_limit, ") +
          PointSumColumns + ") SELECT " + Day + ", " + PointKeyColumns + ", " + PointAggregates() +
          " FROM run r JOIN run_end e ON e.run_id = r.id JOIN run_step s ON s.run_id = r.id"
          " JOIN step_point p ON p.step_id = s.id WHERE " +
          where + " AND " + LimitedPoint + " GROUP BY " + Day + ", " + PointKeyColumns,
      values);
}

// The last day the station has closed, taking the station's lock: the runs' ends and starts of
// one station meet its closings one at a time.
std::optional<std::string> LockStationDays(SqlConnection& connection, const std::string& name,
                                           const std::string& station) {
  connection.LockName("the day sums of station " + station);
  const std::vector<SqlRow> closedRows =
      connection.Query("SELECT MAX(day) FROM station_day WHERE station = ?", {station});
  const RowReader closedRow(closedRows.at(0), name);
  if (closedRow.IsNull(0)) return std::nullopt;
  return closedRow.Text(0);
}

}  // namespace

void NoteRunBegun(SqlConnection& connection, const std::string& name, RunId run,
                  const std::string& station, const std::string& startUtc) {
  const std::optional<std::string> closedThrough = LockStationDays(connection, name, station);
  if (closedThrough && startUtc.substr(0, DayLength) <= *closedThrough) {
    connection.Execute("INSERT INTO open_run (run_id) VALUES (?)", {run});
  }
}

bool KeepDaySums(SqlConnection& connection, const std::string& name, RunId run) {
  const std::vector<SqlRow> runRows =
      connection.Query("SELECT station, start_utc FROM run WHERE id = ?", {run});
  const RowReader runRow(runRows.at(0), name);
  const std::string station = runRow.Text(0);
  const std::string day = runRow.Text(1).substr(0, DayLength);
  const std::optional<std::string> closed = LockStationDays(connection, name, station);
  const bool anyClosed = closed.has_value();
  const std::string closedThrough = closed.value_or("");
  if (anyClosed && day <= closedThrough) {
    AppendSums(connection, "r.id = ?", {run});
    return true;
  }
  // The station's days after the last it closed and before this run's: the start's text bounds
  // let the index of (station, start) find them, the day's text says which they are.
  std::string days = std::string("r.station = ? AND r.start_utc < ? AND ") + Day + " < ?";
  std::vector<SqlValue> values = {station, day + FirstSecond, day};
  if (anyClosed) {
    days += std::string(" AND r.start_utc > ? AND ") + Day + " > ?";
    values.insert(values.end(), {closedThrough + LastSecond, closedThrough});
  }
  AppendSums(connection, days, values);
  SumYieldChanges(connection, days, values);
  SumFailureChanges(connection, days, values);
  SumDurationChanges(connection, days, values);
  // Every day with a run is closed, ended or not: a run of it that ends later adds its own sums,
  // and until then the statistics find it among the open runs.
  connection.Execute(
      std::string("INSERT INTO station_day (station, day) SELECT DISTINCT r.station, ") + Day +
          " FROM run r WHERE " + days,
      values);
  connection.Execute(
      "INSERT INTO open_run (run_id) SELECT r.id FROM run r WHERE " + days +
          " AND NOT EXISTS (SELECT 1 FROM run_end e WHERE e.run_id = r.id)",
      values);
  return false;
}

bool DaySumsAnswer(const RunFilter& filter) {
  const auto wholeDay = [](const std::optional<std::string>& time, const char* second) {
    return !time || (time->size() > DayLength && time->substr(DayLength) == second);
  };
  return !filter.serial && !filter.outcome && wholeDay(filter.startsAtOrAfter, FirstSecond) &&
         wholeDay(filter.startsAtOrBefore, LastSecond);
}

Condition DaySumsCondition(const RunFilter& filter) {
  Condition condition;
  const auto add = [&](const char* sql, SqlValue value) {
    condition.sql += condition.sql.empty() ? " WHERE " : " AND ";
    condition.sql += sql;
    condition.values.push_back(std::move(value));
  };
  if (filter.plan) add("d.plan_name = ?", *filter.plan);
  if (filter.station) add("d.station = ?", *filter.station);
  if (filter.startsAtOrAfter) add("d.day >= ?", filter.startsAtOrAfter->substr(0, DayLength));
  if (filter.startsAtOrBefore) add("d.day <= ?", filter.startsAtOrBefore->substr(0, DayLength));
  return condition;
}

Condition RunsBeyondDaySums(SqlConnection& connection, const std::string& name) {
  // Each station that has a run, found by the station's index a step at a time (neither engine
  // skips through an index for DISTINCT), with the last day it closed.
  const std::vector<SqlRow> stations = connection.Query(
      "WITH RECURSIVE s (station) AS (SELECT MIN(station) FROM run UNION ALL"
      " SELECT (SELECT MIN(n.station) FROM run n WHERE n.station > s.station) FROM s"
      " WHERE s.station IS NOT NULL)"
      " SELECT s.station, (SELECT MAX(d.day) FROM station_day d WHERE d.station = s.station)"
      " FROM s WHERE s.station IS NOT NULL");
  // The bounds as values, not a join: the planner then sees from the index's statistics how few
  // runs lie after them.
  Condition beyond;
  for (const SqlRow& row : stations) {
    const RowReader reader(row, name);
    beyond.sql += beyond.sql.empty() ? "SELECT b.id FROM run b WHERE " : " OR ";
    beyond.sql += "(b.station = ? AND b.start_utc > ?)";
    beyond.values.insert(beyond.values.end(),
                         {reader.Text(0), reader.IsNull(1) ? std::string()
                                                           : reader.Text(1) + LastSecond});
  }
  if (!beyond.sql.empty()) beyond.sql += " UNION ";
  beyond.sql +=
      "SELECT o.run_id FROM open_run o"
      " WHERE NOT EXISTS (SELECT 1 FROM run_end x WHERE x.run_id = o.run_id)";
  return beyond;
}

}  // namespace store
