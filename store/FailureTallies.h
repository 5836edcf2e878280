// The Pareto's tallies, kept as runs end, so that the failing steps and points read a row per
// plan, step and point rather than every failed row of every run. A step or point counts the runs
// that failed it and the units: a unit once, however many of its runs failed there. So each run's
// end appends, for each step and point it failed, one run and, when no other ended run of its unit
// failed there, one unit, under the unit's lock (store/UnitLock.h), which makes two stations
// ending runs of one unit each see the other's end.
//
// Rows are only appended, as the yields' tallies are (store/YieldTallies.h): a run's failures go
// to `failure_change`, and when its station closes the run's day (store/DaySums.h) the day's
// changes are summed into `failure_sums`; a run that ends after its day was closed adds its
// failures to `failure_sums` at once, and its changes add nothing more. The statistics read the
// sums, the changes of the runs the day sums do not hold, and the failures of the units with a run
// not ended (which the tallies do not know of) from their rows. Every ended run's failures stand
// in `failure_change` with its unit, station and start, for the filters the sums cannot answer.
#pragma once

#include <string>
#include <vector>

#include "store/LineTallies.h"
#include "store/RowReader.h"
#include "store/SqlConnection.h"
#include "store/UnitLock.h"

namespace store {

// The failed steps (point 0) and points, each once per run, of the runs `r` that `from` names
// (" FROM ..." with `run r` and `run_end e` in it) and `where` admits (" WHERE ...", or empty):
// run_id, the key as failure_change names it (FailureKeyColumns), serial, ended (e's run_id),
// station and start_utc. FailedRowsValues gives its values. ReadFailedRow reads a row, or one of
// failure_change with the same first eight columns; a run's failure is `tallied` when the run has
// ended and `talliedWhenEnded`.
std::string FailedRowsSql(const std::string& from, const std::string& where);
std::vector<SqlValue> FailedRowsValues(const std::vector<SqlValue>& values);
FailureTally ReadFailedRow(const RowReader& reader, bool talliedWhenEnded);

// Inside the run's end transaction, after its run_end row, with its station's lock held
// (KeepDaySums) and its unit's (LockUnitOfRun): appends the run's failures; `dayClosed` says the
// station had closed the run's day before.
void KeepFailureTally(SqlConnection& connection, const std::string& name, RunId run,
                      const RunUnit& unit, bool dayClosed);

// The closing of a station's days, `where` on `run r` with its values: their runs' failures
// summed into failure_sums.
void SumFailureChanges(SqlConnection& connection, const std::string& where,
                       const std::vector<SqlValue>& values);

// The migration that brings the tallies: the failures of the runs ended before it, summed into
// failure_sums, so that a migrated store's Pareto is exact at once.
void TallyEndedFailures(SqlConnection& connection, const std::string& name);

// The tallies' columns of a step or point, separated by commas, each with `prefix`.
std::string FailureKeyColumns(const std::string& prefix = "");

// A step or point's key from a row, from its column `first` on, in FailureKeyColumns' order.
PointKey ReadFailureKey(const RowReader& reader, std::size_t first);

}  // namespace store
