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
// station cannot both miss, or both count, a run. A closing notes the runs of its days that have
// not ended (`open_run`), and so does a run's start in a day already closed (a clock set back):
// the statistics find the runs beyond the sums by those few rows and by the station's index,
// not by reading every run.
#pragma once

#include <string>

#include "store/FilterCondition.h"
#include "store/ResultsStore.h"
#include "store/SqlConnection.h"

namespace store {

// Inside the run's start transaction, after its run row.
void NoteRunBegun(SqlConnection& connection, const std::string& name, RunId run,
                  const std::string& station, const std::string& startUtc);

// Inside the run's end transaction, after its run_end row: true when the run's day was closed
// before (its sums are its own), false when the run's day is open. Holds the station's lock to
// the transaction's end.
bool KeepDaySums(SqlConnection& connection, const std::string& name, RunId run);

// Whether the day sums can answer for the runs the filter admits: they know a run's plan, station
// and day, not its serial or outcome, nor a time within a day.
bool DaySumsAnswer(const RunFilter& filter);

// The day sums' rows of the runs the filter admits (DaySumsAnswer), as " WHERE ..." on `point_sums
// d`, with its values.
Condition DaySumsCondition(const RunFilter& filter);

// The runs the day sums do not hold, a statement that selects their numbers (`id`) with its
// values: those of the days their stations have not closed, and those not ended of the closed
// days. It reads the stations' closings first: inside a read transaction, so that the statement
// and the sums are read at one moment.
Condition RunsBeyondDaySums(SqlConnection& connection, const std::string& name);

}  // namespace store
