// The points' sums each station keeps per day, so that the line's statistics read a row per day,
// station and point rather than a row per point of every run, however long the line has run.
// Rows are only appended, in the transaction of a run's end (a station may only insert):
//
// - The first run a station ends on a later day closes the station's earlier days: the points
//   of their runs that have ended are summed into a row per day and point (`point_sums`), and the
//   days are recorded as closed (`station_day`).
// - A run that ends after its day was closed (one cut off and ended late, a clock set back) adds
//   its own sums beside the day's.
//
// So a run's points are in the sums once it has ended and its day is closed, and read from their
// own rows otherwise: a run that has not ended, and every run of a day its station has not
// closed. The decision and the closing take a lock of the station, so that two processes of one
// station cannot both miss, or both count, a run.
#pragma once

#include <string>

#include "store/FilterCondition.h"
#include "store/ResultsStore.h"
#include "store/SqlConnection.h"

namespace store {

// Inside the run's end transaction, after its run_end row.
void KeepDaySums(SqlConnection& connection, const std::string& name, RunId run);

// Whether the day sums can answer for the runs the filter admits: they know a run's plan, station
// and day, not its serial or outcome, nor a time within a day.
bool DaySumsAnswer(const RunFilter& filter);

// The day sums' rows of the runs the filter admits (DaySumsAnswer), as " WHERE ..." on `point_sums
// d`, with its values.
Condition DaySumsCondition(const RunFilter& filter);

// Of the runs `run r` (with `run_end e`), those the day sums do not hold: true for a run not
// ended or of a day its station has not closed. Needs the join ClosedDaysJoin.
inline constexpr const char* ClosedDaysJoin =
    " LEFT JOIN (SELECT station AS closed_station, MAX(day) AS closed_through FROM station_day"
    " GROUP BY station) c ON c.closed_station = r.station";
inline constexpr const char* NotInDaySums =
    "(e.run_id IS NULL OR c.closed_through IS NULL OR substr(r.start_utc, 1, 10) > "
    "c.closed_through)";

}  // namespace store
