// The yields' tallies, kept as runs end, so that the line's yields read a row per plan, station
// and day rather than one per run. A unit's part of the yields (docs/line-statistics.md) depends
// on all its attempts in their order, so each run's end appends its unit's change: minus what the
// unit's ended attempts gave without it, plus what they give with it, under the unit's lock
// (store/UnitLock.h).
//
// Rows are only appended: a run's change goes to `yield_change`, and when its station closes the
// run's day (store/DaySums.h) the day's changes are summed into `yield_sums`; a run that ends
// after its day was closed appends its change to `yield_sums` at once. The statistics read the
// sums, the changes of the runs the day sums do not hold, and the runs of the units with a run not
// ended (which the tallies do not know of) from their rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/LineTallies.h"
#include "store/RowReader.h"
#include "store/SqlConnection.h"
#include "store/UnitLock.h"

namespace store {

// Whose yields a tally holds: the line's, of every attempt of a unit, or a station's, of a unit's
// attempts at that station alone (`results stats --station`), whose first attempt there gives its
// day.
enum class YieldScope { Line, Station };

// The scope's table of `kind` ("change" or "sums").
std::string TallyTable(YieldScope scope, const char* kind);

// What one unit gives its group: the station and day of its first attempt, and its counts. Of its
// attempts in their order (start, then number); nothing for none.
struct UnitYield {
  std::string station;
  std::string day;
  YieldCounts counts;
};
std::optional<UnitYield> YieldOfAttempts(const std::vector<const RunTally*>& attempts);

// `into` plus `sign` times `more`.
void AddCounts(YieldCounts& into, const YieldCounts& more, std::int64_t sign);

// The tallies' count columns, in YieldCounts' order, separated by commas, each as `form` makes
// it of its name ({} is the name: "SUM(c.{})").
std::string YieldCountColumns(const std::string& form = "{}");

// The counts of a row from its column `first` on, in YieldCountColumns' order.
YieldCounts ReadYieldCounts(const RowReader& reader, std::size_t first);

// Inside the run's end transaction, after its run_end row, with its station's lock held
// (KeepDaySums) and its unit's (LockUnitOfRun): appends the change of the run's unit, to the
// line's tallies and to those of the run's station; `dayClosed` says the station had closed the
// run's day before.
void KeepYieldTally(SqlConnection& connection, const std::string& name, RunId run,
                    const RunUnit& unit, bool dayClosed);

// The closing of a station's days, `where` on `run r` with its values: their runs' changes summed
// into the sums of both scopes.
void SumYieldChanges(SqlConnection& connection, const std::string& where,
                     const std::vector<SqlValue>& values);

// The migration that brings the scope's tallies: the yields of the runs ended before it, summed
// into its sums, so that a migrated store's yields are exact at once.
void TallyEndedRuns(SqlConnection& connection, const std::string& name, YieldScope scope);

}  // namespace store
