/*
 * Reads which points were measured, a page of unit serials, and one point's values over a window
 * of runs. Each function sends a single statement through the connection and copies its rows, by
 * column position, into plain values via RowReader. Optional bounds are appended to the SQL text
 * as placeholders while their values are appended to a list, so both must grow in the same order.
 * The functions share no state and can be called in any order.
 */
#include "store/PageQueries.h"

#include "store/RowReader.h"

namespace store {

std::vector<MeasuredPoint> QueryMeasuredPoints(SqlConnection& connection, const std::string& name) {
  std::vector<MeasuredPoint> points;
  for (const SqlRow& row :
       connection.Query("SELECT DISTINCT r.plan_name, s.step_index, p.point_index FROM run r"
                        " JOIN run_step s ON s.run_id = r.id JOIN step_point p ON p.step_id = s.id"
                        " ORDER BY r.plan_name, s.step_index, p.point_index")) {
    const RowReader reader(row, name);
    points.push_back({reader.Text(0), static_cast<std::int32_t>(reader.Integer(1)),
                      static_cast<std::int32_t>(reader.Integer(2))});
  }
  return points;
}

std::vector<std::string> QuerySerials(SqlConnection& connection, const std::string& name,
                                      const SerialPage& page) {
  std::string first = "SELECT MIN(serial) FROM run";
  std::vector<SqlValue> values;
  // `after` wins when both are set; its strict comparison keeps the previous page's last serial
  // from coming back.
  if (page.after) {
    first += " WHERE serial > ?";
    values.emplace_back(*page.after);
  } else if (page.from) {
    first += " WHERE serial >= ?";
    values.emplace_back(*page.from);
  }
  values.emplace_back(page.limit);
  // Neither engine skips through an index for DISTINCT: each serial is the least after the last.
  std::vector<std::string> serials;
  // With limit 3 and serials A, B, C, D, n runs 1, 2, 3 and the recursion stops at C. MIN over no
  // rows gives NULL, which ends the recursion early and is dropped by the outer WHERE, so an empty
  // store gives an empty list.
  for (const SqlRow& row : connection.Query(
           "WITH RECURSIVE s (serial, n) AS (SELECT (" + first +
               "), 1 UNION ALL SELECT (SELECT MIN(r.serial) FROM run r WHERE r.serial > s.serial),"
               " s.n + 1 FROM s WHERE s.serial IS NOT NULL AND s.n < ?)"
               " SELECT serial FROM s WHERE serial IS NOT NULL",
           values)) {
    serials.push_back(RowReader(row, name).Text(0));
  }
  return serials;
}

WindowValues QueryPointValues(SqlConnection& connection, const std::string& name,
                              const MeasuredPoint& point, const PointWindow& window) {
  std::string bounds;
  // The step and point come before the plan because their placeholders stand in the joins, ahead
  // of the WHERE.
  std::vector<SqlValue> values = {std::int64_t{point.stepIndex}, std::int64_t{point.pointIndex},
                                  point.plan};
  if (window.from) {
    bounds += " AND r.start_utc >= ?";
    values.emplace_back(*window.from);
  }
  if (window.to) {
    bounds += " AND r.start_utc <= ?";
    values.emplace_back(*window.to);
  }
  // One more than the window, to know whether it left earlier runs out.
  values.emplace_back(window.runs + 1);
  // The plan's runs from the latest back, by the index of (plan, start, number), each joined to
  // its step and point by their unique keys, until the window is full.
  const std::vector<SqlRow> rows = connection.Query(
      "SELECT w.serial, w.start_utc, w.name, w.quantity, w.frequency_hz, w.mean, w.lower_limit,"
      " w.upper_limit FROM (SELECT r.id, r.serial, r.start_utc, s.name, p.quantity,"
      " p.frequency_hz, p.mean, p.lower_limit, p.upper_limit FROM run r"
      " JOIN run_step s ON s.run_id = r.id AND s.step_index = ?"
      " JOIN step_point p ON p.step_id = s.id AND p.point_index = ?"
      " WHERE r.plan_name = ?" +
          bounds + " ORDER BY r.start_utc DESC, r.id DESC LIMIT ?) w ORDER BY w.start_utc, w.id",
      values);
  WindowValues found;
  // For a window of 3 runs, 4 rows mean an earlier run exists; the outer ascending order puts it
  // at index 0, so the loop starts at 1. With 3 rows or fewer, all are kept.
  found.earlierLeftOut = static_cast<std::int64_t>(rows.size()) > window.runs;
  for (std::size_t i = found.earlierLeftOut ? 1 : 0; i < rows.size(); ++i) {
    const RowReader reader(rows[i], name);
    found.values.push_back({reader.Text(0), reader.Text(1), reader.Text(2), reader.Text(3),
                            reader.Real(4), reader.Real(5), reader.OptionalReal(6),
                            reader.OptionalReal(7)});
  }
  return found;
}

}  // namespace store
