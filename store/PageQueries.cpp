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

std::vector<PointValue> QueryPointValues(SqlConnection& connection, const std::string& name,
                                         const MeasuredPoint& point) {
  std::vector<PointValue> values;
  for (const SqlRow& row : connection.Query(
           "SELECT r.serial, r.start_utc, s.name, p.quantity, p.frequency_hz, p.mean,"
           " p.lower_limit, p.upper_limit FROM run r"
           " JOIN run_step s ON s.run_id = r.id JOIN step_point p ON p.step_id = s.id"
           " WHERE r.plan_name = ? AND s.step_index = ? AND p.point_index = ?"
           " ORDER BY r.start_utc, r.id",
           {point.plan, std::int64_t{point.stepIndex}, std::int64_t{point.pointIndex}})) {
    const RowReader reader(row, name);
    values.push_back({reader.Text(0), reader.Text(1), reader.Text(2), reader.Text(3),
                      reader.Real(4), reader.Real(5), reader.OptionalReal(6),
                      reader.OptionalReal(7)});
  }
  return values;
}

}  // namespace store
