#include "store/LineQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "station/ResultNames.h"
#include "store/FilterCondition.h"
#include "store/RowReader.h"

namespace store {
namespace {

constexpr const char* Runs = " FROM run r LEFT JOIN run_end e ON e.run_id = r.id";

std::string PassText() { return station::VerdictText(station::Verdict::Pass); }
std::string FailText() { return station::VerdictText(station::Verdict::Fail); }

// The condition's values, then more.
std::vector<SqlValue> Values(const Condition& condition, std::vector<SqlValue> more = {}) {
  std::vector<SqlValue> values = condition.values;
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

std::string And(const Condition& condition, const std::string& sql) {
  return (condition.sql.empty() ? " WHERE " : condition.sql + " AND ") + sql;
}

std::vector<RunTally> QueryRuns(SqlConnection& connection, const std::string& name,
                                const Condition& condition) {
  std::vector<RunTally> runs;
  for (const SqlRow& row :
       connection.Query("SELECT r.id, r.serial, r.plan_name, r.station, r.start_utc, e.verdict" +
                            std::string(Runs) + condition.sql +
                            " ORDER BY r.plan_name, r.serial, r.start_utc, r.id",
                        condition.values)) {
    const RowReader reader(row, name);
    RunTally run{reader.Integer(0), reader.Text(1), reader.Text(2),
                 reader.Text(3),    reader.Text(4), RunOutcome::Incomplete};
    if (!reader.IsNull(5)) {
      run.outcome = reader.Named(5, station::VerdictFromText) == station::Verdict::Pass
                        ? RunOutcome::Pass
                        : RunOutcome::Fail;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

// The failed steps (point 0) and points, each once per run.
std::vector<FailureTally> QueryFailures(SqlConnection& connection, const std::string& name,
                                        const Condition& condition) {
  const std::string steps = std::string(Runs) + " JOIN run_step s ON s.run_id = r.id";
  std::vector<SqlValue> values = Values(condition, {FailText()});
  const std::vector<SqlValue> stepValues = Values(condition, {FailText()});
  values.insert(values.end(), stepValues.begin(), stepValues.end());
  std::vector<FailureTally> failures;
  for (const SqlRow& row : connection.Query(
           "SELECT r.id, r.plan_name, s.step_index, s.name, p.point_index, p.quantity, "
           "p.frequency_hz" +
               steps + " JOIN step_point p ON p.step_id = s.id" + And(condition, "p.verdict = ?") +
               " UNION ALL SELECT r.id, r.plan_name, s.step_index, s.name, 0, NULL, NULL" + steps +
               And(condition, "s.verdict = ?"),
           values)) {
    const RowReader reader(row, name);
    FailureTally failure;
    failure.run = reader.Integer(0);
    failure.key.plan = reader.Text(1);
    failure.key.stepIndex = static_cast<std::int32_t>(reader.Integer(2));
    failure.key.stepName = reader.Text(3);
    failure.key.pointIndex = static_cast<std::int32_t>(reader.Integer(4));
    failure.key.quantity = reader.Text(5);
    failure.key.frequencyHz = reader.OptionalReal(6).value_or(0.0);
    failures.push_back(std::move(failure));
  }
  return failures;
}

// The value a point's sums are taken from: the middle of its limits, or its one limit.
constexpr const char* Reference =
    "(CASE WHEN p.lower_limit IS NOT NULL AND p.upper_limit IS NOT NULL"
    " THEN (p.lower_limit + p.upper_limit) / 2 ELSE COALESCE(p.lower_limit, p.upper_limit) END)";
// A value that is finite: the engines keep an infinite one, and SQLite no NaN (a NULL).
constexpr const char* FiniteValue =
    "(p.mean >= -1.7976931348623157e308 AND p.mean <= 1.7976931348623157e308)";

// The sums of the values the condition `when` admits: count, sum and sum of squares from the
// reference, least and greatest.
std::string SumsOf(const std::string& when) {
  const std::string value = "CASE WHEN " + when + " THEN p.mean END";
  const std::string offset = "CASE WHEN " + when + " THEN p.mean - " + Reference + " END";
  return "COUNT(" + value + "), SUM(" + offset + "), SUM((" + offset + ") * (" + offset +
         ")), MIN(" + value + "), MAX(" + value + ")";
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

std::vector<PointSums> QueryPointSums(SqlConnection& connection, const std::string& name,
                                      const Condition& condition) {
  const std::string key =
      "r.plan_name, s.step_index, s.name, p.point_index, p.quantity, p.frequency_hz, r.station, "
      "p.lower_limit, p.upper_limit";
  const std::string beyond = std::string("SUM(CASE WHEN ") + FiniteValue +
                             " AND (p.mean < p.lower_limit OR p.mean > p.upper_limit)"
                             " THEN 1 ELSE 0 END)";
  const std::string unmeasured =
      std::string("SUM(CASE WHEN ") + FiniteValue + " THEN 0 ELSE 1 END)";
  const std::string select = "SELECT " + key + ", " + Reference + ", " + SumsOf(FiniteValue) +
                             ", " + SumsOf(std::string(FiniteValue) + " AND e.verdict = ?") +
                             ", " + beyond + ", " + unmeasured;
  // The passing runs' verdict stands in the select list, once a ?, before the filter's values.
  std::vector<SqlValue> values(
      static_cast<std::size_t>(std::count(select.begin(), select.end(), '?')), PassText());
  values.insert(values.end(), condition.values.begin(), condition.values.end());
  std::vector<PointSums> points;
  for (const SqlRow& row : connection.Query(
           select + Runs +
               " JOIN run_step s ON s.run_id = r.id JOIN step_point p ON p.step_id = s.id" +
               And(condition, "(p.lower_limit IS NOT NULL OR p.upper_limit IS NOT NULL)") +
               " GROUP BY " + key + " ORDER BY " + key,
           values)) {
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
  const Condition condition = FilterCondition(filter);
  return {QueryRuns(connection, name, condition), QueryFailures(connection, name, condition),
          QueryPointSums(connection, name, condition)};
}

}  // namespace store
