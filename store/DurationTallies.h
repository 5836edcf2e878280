// The runs' durations kept as runs end, so that the line's overview reads a row per station, day
// and duration rather than one per run, and its quantiles stay exact: a duration is a whole number
// of seconds (the runs record their times to the second), so the counts of each are all the
// quantiles need.
//
// Rows are only appended, as the yields' tallies are (store/YieldTallies.h): a run's end appends
// its duration to `duration_change`, and when its station closes the run's day (store/DaySums.h)
// the day's durations are counted into `duration_sums`; a run that ends after its day was closed
// appends its count to `duration_sums` at once. A run whose times do not read as the runs record
// them, or that ends before it starts (a clock set back), has no duration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/ResultsStore.h"
#include "store/SqlConnection.h"

namespace store {

// How many of a station's ended runs took so many seconds.
struct DurationCount {
  std::string station;
  std::int64_t seconds = 0;
  std::int64_t runs = 0;
};

// Inside the run's end transaction, after KeepDaySums: `dayClosed` as it returned.
void KeepDurationTally(SqlConnection& connection, const std::string& name, RunId run,
                       const std::string& endUtc, bool dayClosed);

// The closing of a station's days, `where` on `run r` with its values: their runs' durations
// counted into duration_sums.
void SumDurationChanges(SqlConnection& connection, const std::string& where,
                        const std::vector<SqlValue>& values);

// The migration that brings the tallies: the durations of the runs ended before it, counted into
// duration_sums.
void TallyEndedDurations(SqlConnection& connection, const std::string& name);

// Every ended run's duration counted, by station then seconds, of one moment.
std::vector<DurationCount> QueryDurationCounts(SqlConnection& connection, const std::string& name);

}  // namespace store
