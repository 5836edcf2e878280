/*
 * Counts how many ended runs of a station took each number of seconds. While a run's day is open
 * its end leaves one row in duration_change; SumDurationChanges later groups the rows of a closing
 * day into duration_sums, where a run ending after the closing goes directly. The change rows stay
 * in their table after being summed, so QueryDurationCounts reads them just for the runs that
 * RunsBeyondDaySums names and adds them to the sums.
 */
#include "store/DurationTallies.h"

#include <map>
#include <optional>
#include <tuple>

#include "station/UtcTime.h"
#include "store/DaySums.h"
#include "store/RowReader.h"

namespace store {
namespace {

constexpr std::size_t DayLength = 10;  // YYYY-MM-DD, the start of a UTC time text

// Both texts must survive a round trip through the parser unchanged. A start at 10:00:00 and an
// end at 10:01:30 give 90; equal times give 0, which still counts as a duration.
std::optional<std::int64_t> DurationOf(const std::string& startUtc, const std::string& endUtc) {
  const auto start = station::ParseUtcText(startUtc);
  const auto end = station::ParseUtcText(endUtc);
  // Only the texts the runs record: the reading back to the same text refuses any other form.
  if (!start || !end || station::UtcText(*start) != startUtc || station::UtcText(*end) != endUtc ||
      *end < *start)
    return std::nullopt;
  return (*end - *start).count();
}

}  // namespace

// The run's row must already be stored, since rows.at(0) throws without it. A run without a
// duration leaves no row, so it is missing from the counts rather than counted as 0 seconds.
void KeepDurationTally(SqlConnection& connection, const std::string& name, RunId run,
                       const std::string& endUtc, bool dayClosed) {
  const std::vector<SqlRow> rows =
      connection.Query("SELECT station, start_utc FROM run WHERE id = ?", {run});
  const RowReader reader(rows.at(0), name);
  const std::string station = reader.Text(0);
  const std::string startUtc = reader.Text(1);
  const std::optional<std::int64_t> seconds = DurationOf(startUtc, endUtc);
  if (!seconds) return;
  const std::string day = startUtc.substr(0, DayLength);
  // The closing that would have summed a change row has already passed, so the run is counted
  // directly. This can add a second row for the same station, day and seconds, which is why
  // readers must sum `runs`.
  if (dayClosed) {
    connection.Execute(
        "INSERT INTO duration_sums (station, day, seconds, runs) VALUES (?, ?, ?, 1)",
        {station, day, *seconds});
  } else {
    connection.Execute(
        "INSERT INTO duration_change (run_id, station, day, seconds) VALUES (?, ?, ?, ?)",
        {run, station, day, *seconds});
  }
}

// `where` is spliced in after an AND, so it must be a bare condition without its own WHERE.
// Calling this twice for the same runs would count them twice.
void SumDurationChanges(SqlConnection& connection, const std::string& where,
                        const std::vector<SqlValue>& values) {
  // The runs first, by their station's index, then their durations.
  connection.Execute(
      "INSERT INTO duration_sums (station, day, seconds, runs) SELECT c.station, c.day, "
      "c.seconds, COUNT(*) FROM run r CROSS JOIN duration_change c WHERE c.run_id = r.id AND " +
          where + " GROUP BY c.station, c.day, c.seconds",
      values);
}

// Writes no change rows, so a run counted here is not met again when its day closes or is read as
// open. A second call would double the counts.
void TallyEndedDurations(SqlConnection& connection, const std::string& name) {
  using Group = std::tuple<std::string, std::string, std::int64_t>;  // station, day, seconds
  std::map<Group, std::int64_t> groups;
  for (const SqlRow& row : connection.Query("SELECT r.station, r.start_utc, e.end_utc FROM run r"
                                            " JOIN run_end e ON e.run_id = r.id")) {
    const RowReader reader(row, name);
    const std::string startUtc = reader.Text(1);
    if (const auto seconds = DurationOf(startUtc, reader.Text(2)))
      ++groups[{reader.Text(0), startUtc.substr(0, DayLength), *seconds}];
  }
  for (const auto& [group, runs] : groups) {
    connection.Execute(
        "INSERT INTO duration_sums (station, day, seconds, runs) VALUES (?, ?, ?, ?)",
        {std::get<0>(group), std::get<1>(group), std::get<2>(group), runs});
  }
}

std::vector<DurationCount> QueryDurationCounts(SqlConnection& connection, const std::string& name) {
  // Of one moment: a day closed between the sums and the changes would count its runs twice.
  const ReadTransaction read(connection);
  const Condition beyond = RunsBeyondDaySums(connection, name);
  std::vector<DurationCount> counts;
  // Three runs of 90 seconds in one sums row, one in a late row and one open change row come out
  // as a single count of 5.
  for (const SqlRow& row :
       connection.Query("SELECT t.station, t.seconds, CAST(SUM(t.runs) AS BIGINT) FROM ("
                        "SELECT station, seconds, runs FROM duration_sums UNION ALL"
                        " SELECT c.station, c.seconds, 1 FROM (" +
                            beyond.sql +
                            ") b CROSS JOIN duration_change c WHERE c.run_id = b.id) t"
                            " GROUP BY t.station, t.seconds ORDER BY t.station, t.seconds",
                        beyond.values)) {
    const RowReader reader(row, name);
    counts.push_back({reader.Text(0), reader.Integer(1), reader.Integer(2)});
  }
  return counts;
}

}  // namespace store
