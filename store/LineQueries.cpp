#include "store/LineQueries.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "station/ResultNames.h"
#include "store/DaySums.h"
#include "store/FailureTallies.h"
#include "store/FilterCondition.h"
#include "store/PointSumsSql.h"
#include "store/RowReader.h"
#include "store/YieldTallies.h"

namespace store {
namespace {

constexpr const char* Runs = " FROM run r LEFT JOIN run_end e ON e.run_id = r.id";

std::string And(const Condition& condition, const std::string& sql) {
  return (condition.sql.empty() ? " WHERE " : condition.sql + " AND ") + sql;
}

RunTally ReadRun(const RowReader& reader) {
  RunTally run{reader.Integer(0), reader.Text(1),         reader.Text(2), reader.Text(3),
               reader.Text(4),    RunOutcome::Incomplete, false};
  if (!reader.IsNull(5)) {
    run.outcome = reader.Named(5, station::VerdictFromText) == station::Verdict::Pass
                      ? RunOutcome::Pass
                      : RunOutcome::Fail;
  }
  return run;
}

constexpr const char* RunTallyColumns =
    "SELECT r.id, r.serial, r.plan_name, r.station, r.start_utc, e.verdict";

// Every run the condition admits, none of them tallied.
std::vector<RunTally> QueryRuns(SqlConnection& connection, const std::string& name,
                                const Condition& condition) {
  std::vector<RunTally> runs;
  for (const SqlRow& row :
       connection.Query(RunTallyColumns + std::string(Runs) + condition.sql +
                            " ORDER BY r.plan_name, r.serial, r.start_utc, r.id",
                        condition.values)) {
    runs.push_back(ReadRun(RowReader(row, name)));
  }
  return runs;
}

// Whether the yields' tallies answer for the runs the filter admits: they know a unit's plan, and
// its attempts at every station, and at each station alone, at any time.
bool YieldTalliesAnswer(const RunFilter& filter) {
  return !filter.serial && !filter.outcome && !filter.startsAtOrAfter && !filter.startsAtOrBefore;
}

// The same of the failures' tallies, which know a unit's failures at every station.
bool FailureTalliesAnswer(const RunFilter& filter) {
  return YieldTalliesAnswer(filter) && !filter.station;
}

// The columns a tally's rows are filtered by, with their values: its plan and station, if given.
std::vector<std::pair<const char*, std::string>> TallyFilter(const RunFilter& filter) {
  std::vector<std::pair<const char*, std::string>> equal;
  if (filter.plan) equal.emplace_back("plan_name", *filter.plan);
  if (filter.station) equal.emplace_back("station", *filter.station);
  return equal;
}

// A tally's rows the filter admits (TallyFilter): those of its sums, and the changes of the runs
// the day sums do not hold, each with the columns `columns` names with a prefix ("" or "c.").
Condition SumsAndChanges(const std::string& sumsTable, const std::string& changeTable,
                         const std::function<std::string(const std::string&)>& columns,
                         const Condition& beyond, const RunFilter& filter) {
  const auto equal = TallyFilter(filter);
  Condition rows{"SELECT " + columns("") + " FROM " + sumsTable, {}};
  for (const auto& [column, value] : equal) {
    rows.sql += std::string(rows.values.empty() ? " WHERE " : " AND ") + column + " = ?";
    rows.values.emplace_back(value);
  }
  rows.sql += " UNION ALL SELECT " + columns("c.") + " FROM (" + beyond.sql + ") b CROSS JOIN " +
              changeTable + " c WHERE c.run_id = b.id";
  rows.values.insert(rows.values.end(), beyond.values.begin(), beyond.values.end());
  for (const auto& [column, value] : equal) {
    rows.sql += std::string(" AND c.") + column + " = ?";
    rows.values.emplace_back(value);
  }
  return rows;
}

// The yields' tallies, added up per plan, station and day.
std::vector<YieldTally> QueryYieldTallies(SqlConnection& connection, const std::string& name,
                                          const Condition& beyond, const RunFilter& filter) {
  const YieldScope scope = filter.station ? YieldScope::Station : YieldScope::Line;
  const Condition rows = SumsAndChanges(
      TallyTable(scope, "sums"), TallyTable(scope, "change"),
      [](const std::string& c) {
        return c + "plan_name, " + c + "station, " + c + "day, " + YieldCountColumns(c + "{}");
      },
      beyond, filter);
  std::vector<YieldTally> tallies;
  for (const SqlRow& row :
       connection.Query("SELECT t.plan_name, t.station, t.day, " +
                            YieldCountColumns("CAST(SUM(t.{}) AS BIGINT)") + " FROM (" + rows.sql +
                            ") t GROUP BY t.plan_name, t.station, t.day",
                        rows.values)) {
    const RowReader reader(row, name);
    tallies.push_back({reader.Text(0), reader.Text(1), reader.Text(2), ReadYieldCounts(reader, 3)});
  }
  return tallies;
}

// The units with a run not ended (of the filter's plan and at its station, if it names them):
// those the tallies do not know of, as a statement that selects their plan_name and serial, with
// its values.
Condition UnitsNotEnded(const Condition& beyond, const RunFilter& filter) {
  Condition units{"SELECT DISTINCT o.plan_name, o.serial FROM (" + beyond.sql +
                      ") b CROSS JOIN run o WHERE o.id = b.id"
                      " AND NOT EXISTS (SELECT 1 FROM run_end x WHERE x.run_id = o.id)",
                  beyond.values};
  for (const auto& [column, value] : TallyFilter(filter)) {
    units.sql += std::string(" AND o.") + column + " = ?";
    units.values.emplace_back(value);
  }
  return units;
}

// Every run of the units with a run not ended, its unit's runs read by the unit's index.
constexpr const char* RunsOfUnits = ") u CROSS JOIN run r LEFT JOIN run_end e ON e.run_id = r.id";
constexpr const char* OfTheUnit = " WHERE r.plan_name = u.plan_name AND r.serial = u.serial";

// Every run of the units with a run not ended (at the filter's station alone, if it names one);
// their ended runs are tallied.
std::vector<RunTally> QueryUnitsNotEnded(SqlConnection& connection, const std::string& name,
                                         const Condition& units, const RunFilter& filter) {
  std::vector<SqlValue> values = units.values;
  std::string atStation;
  if (filter.station) {
    atStation = " AND r.station = ?";
    values.emplace_back(*filter.station);
  }
  std::vector<RunTally> runs;
  for (const SqlRow& row : connection.Query(
           RunTallyColumns + std::string(", e.run_id FROM (") + units.sql + RunsOfUnits +
               OfTheUnit + atStation + " ORDER BY r.plan_name, r.serial, r.start_utc, r.id",
           values)) {
    const RowReader reader(row, name);
    RunTally run = ReadRun(reader);
    run.tallied = !reader.IsNull(6);
    runs.push_back(std::move(run));
  }
  return runs;
}

// The failures of every run of the units with a run not ended; their ended runs' are tallied.
std::vector<FailureTally> QueryFailuresOfUnits(SqlConnection& connection, const std::string& name,
                                               const Condition& units) {
  std::vector<FailureTally> failures;
  for (const SqlRow& row :
       connection.Query(FailedRowsSql(" FROM (" + units.sql + RunsOfUnits, OfTheUnit),
                        FailedRowsValues(units.values))) {
    failures.push_back(ReadFailedRow(RowReader(row, name), true));
  }
  return failures;
}

// The failed steps (point 0) and points of the runs the filter admits, none of them tallied: those
// of the ended runs from their rows in failure_change (named as `run r` is, so that the filter's
// condition reads them), those of the runs not ended, all among the runs the day sums do not
// hold, from their steps' and points' rows.
std::vector<FailureTally> QueryFailures(SqlConnection& connection, const std::string& name,
                                        const RunFilter& filter, const Condition& beyond) {
  const Condition condition = FilterCondition(filter);
  std::vector<FailureTally> failures;
  const std::string ended =
      "SELECT r.run_id, " + FailureKeyColumns("r.") + ", r.serial FROM failure_change r" +
      (filter.outcome ? " LEFT JOIN run_end e ON e.run_id = r.run_id" : "") + condition.sql;
  std::vector<SqlValue> values = beyond.values;
  values.insert(values.end(), condition.values.begin(), condition.values.end());
  const std::string notEnded = FailedRowsSql(
      " FROM (" + beyond.sql + ") n CROSS JOIN run r LEFT JOIN run_end e ON e.run_id = r.id",
      And(condition, "r.id = n.id AND e.run_id IS NULL"));
  for (const auto& [sql, parameters] :
       {std::pair{ended, condition.values}, std::pair{notEnded, FailedRowsValues(values)}}) {
    for (const SqlRow& row : connection.Query(sql, parameters))
      failures.push_back(ReadFailedRow(RowReader(row, name), false));
  }
  return failures;
}

// The failures' tallies, added up per step and point.
std::vector<FailureCount> QueryFailureCounts(SqlConnection& connection, const std::string& name,
                                             const Condition& beyond, const RunFilter& filter) {
  const Condition rows = SumsAndChanges(
      "failure_sums", "failure_change",
      [](const std::string& c) { return FailureKeyColumns(c) + ", " + c + "units, " + c + "runs"; },
      beyond, filter);
  std::vector<FailureCount> counts;
  for (const SqlRow& row :
       connection.Query("SELECT " + FailureKeyColumns("t.") +
                            ", CAST(SUM(t.units) AS BIGINT), CAST(SUM(t.runs) AS BIGINT) FROM (" +
                            rows.sql + ") t GROUP BY " + FailureKeyColumns("t."),
                        rows.values)) {
    const RowReader reader(row, name);
    counts.push_back({ReadFailureKey(reader, 0), reader.Integer(6), reader.Integer(7)});
  }
  return counts;
}

ValueSums ReadSums(const RowReader& reader, std::size_t first) {
  ValueSums sums;
  sums.count = reader.Integer(first);
  sums.sum = reader.OptionalReal(first + 1).value_or(0.0);
  sums.sumOfSquares = reader.OptionalReal(first + 2).value_or(0.0);
  sums.minimum = reader.OptionalReal(first + 3).value_or(0.0);
  sums.maximum = reader.OptionalReal(first + 4).value_or(0.0);
  return sums;
}

// The point sums of the runs the condition admits, from their rows, grouped by point.
std::string SumsOfRows(const Condition& condition) {
  return std::string("SELECT ") + PointKeySelect + ", " + PointAggregates() + Runs +
         " JOIN run_step s ON s.run_id = r.id JOIN step_point p ON p.step_id = s.id" +
         And(condition, LimitedPoint) + " GROUP BY " + PointKeyColumns;
}

// The same of those of the runs the day sums do not hold (`beyond`), a few of many: the runs are
// read first and then their points (SQLite keeps the order of a CROSS JOIN; without it, it reads
// every point of the store and then their runs).
std::string SumsOfRowsBeyondDaySums(const Condition& condition, const Condition& beyond) {
  return std::string("SELECT ") + PointKeySelect + ", " + PointAggregates() + " FROM (" +
         beyond.sql +
         ") b CROSS JOIN run r LEFT JOIN run_end e ON e.run_id = r.id"
         " CROSS JOIN run_step s CROSS JOIN step_point p" +
         And(condition, "r.id = b.id AND s.run_id = r.id AND p.step_id = s.id AND " +
                            std::string(LimitedPoint)) +
         " GROUP BY " + PointKeyColumns;
}

// The point's key in rows of sums, `k`.
constexpr const char* SummedKey =
    "k.plan_name, k.step_index, k.step_name, k.point_index, k.quantity, k.frequency_hz, "
    "k.station, k.lower_limit, k.upper_limit";

// The sums of rows of sums `k`, grouped by point, named as PointSumColumns: counts added, sums
// added, least of the least.
std::string SumsOfSums(const std::string& rows) {
  std::string sums;
  const std::vector<std::pair<const char*, const char*>> columns = {
      {"CAST(SUM(", ") AS BIGINT)"}, {"SUM(", ")"}, {"SUM(", ")"}, {"MIN(", ")"}, {"MAX(", ")"}};
  for (const char* side : {"all", "passing"}) {
    std::size_t at = 0;
    for (const char* name : {"_count", "_sum", "_squares", "_minimum", "_maximum"}) {
      const std::string column = std::string(side) + name;
      sums += std::string(", ") + columns[at].first + "k." + column + columns[at].second + " AS " +
              column;
      ++at;
    }
  }
  return std::string("SELECT ") + SummedKey + sums +
         ", CAST(SUM(k.beyond_limits) AS BIGINT) AS beyond_limits, CAST(SUM(k.unmeasured) AS "
         "BIGINT) AS unmeasured FROM (" +
         rows + ") k GROUP BY " + SummedKey;
}

// The statistics' rows of sums: with each point's reference, in the order of the points.
std::string OrderedWithReference(const std::string& sums) {
  return std::string("SELECT ") + SummedKey + ", " + ReferenceOf("k.lower_limit", "k.upper_limit") +
         ", " + PointSumColumns + " FROM (" + sums + ") k ORDER BY " + SummedKey;
}

// `condition` and `days` admitting one point's rows alone.
void OfPoint(const MeasuredPoint& point, Condition& condition, Condition& days) {
  const std::vector<SqlValue> values = {point.plan, std::int64_t{point.stepIndex},
                                        std::int64_t{point.pointIndex}};
  for (auto& [which, columns] :
       {std::pair{&condition, "r.plan_name = ? AND s.step_index = ? AND p.point_index = ?"},
        std::pair{&days, "d.plan_name = ? AND d.step_index = ? AND d.point_index = ?"}}) {
    which->sql += (which->sql.empty() ? " WHERE " : " AND ") + std::string(columns);
    which->values.insert(which->values.end(), values.begin(), values.end());
  }
}

// The sums of the points of the runs the filter admits (of one point alone, if one).
std::vector<PointSums> QueryPointSums(SqlConnection& connection, const std::string& name,
                                      const RunFilter& filter, const Condition& beyond,
                                      const std::optional<MeasuredPoint>& point = std::nullopt) {
  Condition condition = FilterCondition(filter);
  Condition days = DaySumsCondition(filter);
  if (point) OfPoint(*point, condition, days);
  std::string sql;
  std::vector<SqlValue> values;
  if (DaySumsAnswer(filter)) {
    // The day sums are added up first, apart: a few hundred rows, not one per day, meet the
    // runs' rows.
    const std::string daySums = SumsOfSums("SELECT * FROM point_sums d" + days.sql);
    sql = OrderedWithReference(
        SumsOfSums(daySums + " UNION ALL " + SumsOfRowsBeyondDaySums(condition, beyond)));
    values = days.values;
    values.insert(values.end(), beyond.values.begin(), beyond.values.end());
    values.insert(values.end(), condition.values.begin(), condition.values.end());
  } else {
    sql = OrderedWithReference(SumsOfRows(condition));
    values = condition.values;
  }
  // The runs the day sums do not hold are a day of the line, tens of thousands of points, but
  // the planner's estimate of the newest runs by start is a tenth of that: it would sort them,
  // spilling to disk, where hashing groups them in half the time.
  connection.GroupBySorting(false);
  const std::vector<SqlRow> rows = connection.Query(sql, values);
  connection.GroupBySorting(true);
  std::vector<PointSums> points;
  for (const SqlRow& row : rows) {
    const RowReader reader(row, name);
    PointSums sums;
    sums.key.plan = reader.Text(0);
    sums.key.stepIndex = static_cast<std::int32_t>(reader.Integer(1));
    sums.key.stepName = reader.Text(2);
    sums.key.pointIndex = static_cast<std::int32_t>(reader.Integer(3));
    sums.key.quantity = reader.Text(4);
    sums.key.frequencyHz = reader.Real(5);
    sums.station = reader.Text(6);
    sums.lower = reader.OptionalReal(7);
    sums.upper = reader.OptionalReal(8);
    sums.reference = reader.Real(9);
    sums.all = ReadSums(reader, 10);
    sums.passingRuns = ReadSums(reader, 15);
    sums.beyondLimits = reader.Integer(20);
    sums.unmeasured = reader.Integer(21);
    points.push_back(std::move(sums));
  }
  return points;
}

}  // namespace

LineTallies QueryLineTallies(SqlConnection& connection, const std::string& name,
                             const RunFilter& filter) {
  // Of one moment: a run ended or a day closed between two statements would be read twice or not
  // at all.
  const ReadTransaction read(connection);
  const Condition condition = FilterCondition(filter);
  const Condition beyond = RunsBeyondDaySums(connection, name);
  LineTallies tallies;
  if (YieldTalliesAnswer(filter)) {
    tallies.yields = QueryYieldTallies(connection, name, beyond, filter);
    tallies.runs = QueryUnitsNotEnded(connection, name, UnitsNotEnded(beyond, filter), filter);
  } else {
    tallies.runs = QueryRuns(connection, name, condition);
  }
  if (FailureTalliesAnswer(filter)) {
    tallies.failureCounts = QueryFailureCounts(connection, name, beyond, filter);
    tallies.failures = QueryFailuresOfUnits(connection, name, UnitsNotEnded(beyond, filter));
  } else {
    tallies.failures = QueryFailures(connection, name, filter, beyond);
  }
  tallies.points = QueryPointSums(connection, name, filter, beyond);
  return tallies;
}

LineTallies QueryPointTallies(SqlConnection& connection, const std::string& name,
                              const MeasuredPoint& point) {
  const ReadTransaction read(connection);
  LineTallies tallies;
  tallies.points = QueryPointSums(connection, name, {}, RunsBeyondDaySums(connection, name), point);
  return tallies;
}

}  // namespace store
