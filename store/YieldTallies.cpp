/*
 * Tallies how units fare at a plan, by station and day, once over all of a unit's attempts and
 * once over its attempts at each station. YieldOfAttempts turns one unit's ordered attempts into
 * counts, and the other routines add or subtract such counts. KeepYieldTally appends what one
 * run's end changes, as change rows naming the run or straight into the sums; SumYieldChanges adds
 * change rows up into the sums, and TallyEndedRuns counts afresh from the ended runs. Rows are
 * inserted, not updated, and may be negative, so a figure holds only as the sum over its plan,
 * station and day.
 */
#include "store/YieldTallies.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <tuple>

#include "station/ResultNames.h"
#include "store/RowReader.h"

namespace store {
namespace {

constexpr std::size_t DayLength = 10;  // YYYY-MM-DD, the start of a UTC time text

// In YieldCounts' order, as Fields gives them.
constexpr std::array<const char*, 8> CountNames = {"units",           "runs",
                                                   "incomplete_runs", "first_completed",
                                                   "first_passed",    "passed_by_second",
                                                   "last_completed",  "last_passed"};

// CountNames and this list are paired by position when counts are written and read, so a new field
// goes at the same place in both. The pointers are valid only while `counts` lives.
std::vector<std::int64_t*> Fields(YieldCounts& counts) {
  return {&counts.units,          &counts.runs,        &counts.incompleteRuns,
          &counts.firstCompleted, &counts.firstPassed, &counts.passedBySecond,
          &counts.lastCompleted,  &counts.lastPassed};
}

bool AllZero(YieldCounts counts) {
  const std::vector<std::int64_t*> fields = Fields(counts);
  return std::all_of(fields.begin(), fields.end(), [](const std::int64_t* f) { return *f == 0; });
}

// An ended run with a null verdict counts as incomplete, and a verdict other than Pass as a
// failure.
RunOutcome OutcomeOf(const RowReader& reader, std::size_t column) {
  if (reader.IsNull(column)) return RunOutcome::Incomplete;
  return reader.Named(column, station::VerdictFromText) == station::Verdict::Pass
             ? RunOutcome::Pass
             : RunOutcome::Fail;
}

// Given a run, the row gets a leading run_id and one more placeholder; the values are gathered in
// the same order as the columns. A run goes with a change table, none with a sums table.
void Append(SqlConnection& connection, const std::string& table, const std::string& plan,
            const UnitYield& yield, std::optional<RunId> run) {
  std::vector<SqlValue> values;
  if (run) values.emplace_back(*run);
  values.insert(values.end(), {plan, yield.station, yield.day});
  YieldCounts counts = yield.counts;
  for (const std::int64_t* field : Fields(counts)) values.emplace_back(*field);
  connection.Execute("INSERT INTO " + table + " (" + (run ? "run_id, " : "") +
                         "plan_name, station, day, " + YieldCountColumns() + ") VALUES (" +
                         (run ? "?, " : "") + "?, ?, ?, " + YieldCountColumns("?") + ")",
                     values);
}

// Without `leftOut` every attempt is kept, since an id never equals an empty optional.
std::optional<UnitYield> YieldOf(const std::vector<RunTally>& attempts,
                                 std::optional<RunId> leftOut = std::nullopt) {
  std::vector<const RunTally*> some;
  for (const RunTally& attempt : attempts)
    if (attempt.id != leftOut) some.push_back(&attempt);
  return YieldOfAttempts(some);
}

// Appends to the scope's tallies what the end of `run` changes in the yields of the unit's ended
// `attempts` (in their order, the run among them): minus their figures without it, plus those
// with it.
void AppendUnitChange(SqlConnection& connection, YieldScope scope, const std::string& plan,
                      const std::vector<RunTally>& attempts, RunId run, bool dayClosed) {
  const std::optional<UnitYield> before = YieldOf(attempts, run);
  std::optional<UnitYield> after = YieldOf(attempts);
  const std::string table = TallyTable(scope, dayClosed ? "sums" : "change");
  const std::optional<RunId> changeOf = dayClosed ? std::nullopt : std::optional<RunId>(run);
  // While the unit's first attempt stays at the same station and day, one row holds the
  // difference. A unit that failed once and now passes goes from runs 1 to 2, and the row has
  // runs, passed_by_second and last_passed at 1 and the rest at 0.
  if (before && after &&
      std::tie(before->station, before->day) == std::tie(after->station, after->day)) {
    AddCounts(after->counts, before->counts, -1);
  } else if (before) {
    // The run started before the others but ended later, so it is now the unit's first attempt and
    // moves the unit to another station or day. The old figures are taken back under the old key,
    // and the new ones are written whole below.
    UnitYield takenBack = *before;
    takenBack.counts = {};
    AddCounts(takenBack.counts, before->counts, -1);
    Append(connection, table, plan, takenBack, changeOf);
  }
  if (after && !AllZero(after->counts)) Append(connection, table, plan, *after, changeOf);
}

}  // namespace

// Line with "sums" gives yield_sums, Station with "change" gives station_yield_change.
std::string TallyTable(YieldScope scope, const char* kind) {
  return std::string(scope == YieldScope::Line ? "yield_" : "station_yield_") + kind;
}

// Expects the attempts in the order of their starts, since the first, second and last are taken by
// position. All the counts go to the first attempt's station and day, even when later attempts ran
// elsewhere.
std::optional<UnitYield> YieldOfAttempts(const std::vector<const RunTally*>& attempts) {
  if (attempts.empty()) return std::nullopt;
  const auto passed = [](const RunTally* run) { return run->outcome == RunOutcome::Pass; };
  const auto completed = [](const RunTally* run) { return run->outcome != RunOutcome::Incomplete; };
  const RunTally& first = *attempts.front();
  UnitYield yield{first.station, first.startUtc.substr(0, DayLength), {}};
  YieldCounts& counts = yield.counts;
  counts.units = 1;
  counts.runs = static_cast<std::int64_t>(attempts.size());
  counts.incompleteRuns = std::count_if(attempts.begin(), attempts.end(),
                                        [&](const RunTally* run) { return !completed(run); });
  // An incomplete first attempt leaves all three figures at 0, even if the second passes:
  // Incomplete then Pass gives passedBySecond 0, but lastCompleted and lastPassed 1.
  if (completed(&first)) {
    counts.firstCompleted = 1;
    counts.firstPassed = passed(&first) ? 1 : 0;
    counts.passedBySecond = passed(&first) || (attempts.size() > 1 && passed(attempts[1])) ? 1 : 0;
  }
  if (completed(attempts.back())) {
    counts.lastCompleted = 1;
    counts.lastPassed = passed(attempts.back()) ? 1 : 0;
  }
  return yield;
}

// Writes `form` once per count, with the first {} replaced by the column's name: SUM(c.{}) starts
// SUM(c.units), SUM(c.runs). A form without braces, such as ?, is just repeated eight times.
std::string YieldCountColumns(const std::string& form) {
  std::string columns;
  for (const char* name : CountNames) {
    std::string column = form;
    if (const std::size_t at = column.find("{}"); at != std::string::npos)
      column.replace(at, 2, name);
    columns += (columns.empty() ? "" : ", ") + column;
  }
  return columns;
}

// Takes eight columns in a row from `first`, which the query must select in YieldCountColumns'
// order.
YieldCounts ReadYieldCounts(const RowReader& reader, std::size_t first) {
  YieldCounts counts;
  for (std::int64_t* field : Fields(counts)) *field = reader.Integer(first++);
  return counts;
}

// A sign of -1 subtracts. The copy gives Fields something it may point into, and lets `into` and
// `more` be the same object.
void AddCounts(YieldCounts& into, const YieldCounts& more, std::int64_t sign) {
  YieldCounts added = more;
  const std::vector<std::int64_t*> to = Fields(into);
  const std::vector<std::int64_t*> from = Fields(added);
  for (std::size_t i = 0; i < to.size(); ++i) *to[i] += sign * *from[i];
}

// The run's run_end row must already be inserted and the unit's lock held: the tally compares the
// ended runs with and without this one.
void KeepYieldTally(SqlConnection& connection, const std::string& name, RunId run,
                    const RunUnit& unit, bool dayClosed) {
  // The unit's ended runs as they stand once every other end of it has committed or waits.
  std::vector<RunTally> ended;
  for (const SqlRow& row :
       connection.Query("SELECT r.id, r.station, r.start_utc, e.verdict FROM run r"
                        " JOIN run_end e ON e.run_id = r.id WHERE r.plan_name = ? AND r.serial = ?"
                        " ORDER BY r.start_utc, r.id",
                        {unit.plan, unit.serial})) {
    const RowReader reader(row, name);
    ended.push_back({reader.Integer(0), unit.serial, unit.plan, reader.Text(1), reader.Text(2),
                     OutcomeOf(reader, 3), true});
  }
  AppendUnitChange(connection, YieldScope::Line, unit.plan, ended, run, dayClosed);
  const auto self = std::find_if(ended.begin(), ended.end(),
                                 [&](const RunTally& attempt) { return attempt.id == run; });
  // If the run is not among the ended ones, the line's change above came to nothing and wrote no
  // row, and there is no station to tally.
  if (self == ended.end()) return;
  std::vector<RunTally> atStation;
  // Copying keeps the order of starts that YieldOfAttempts needs.
  std::copy_if(ended.begin(), ended.end(), std::back_inserter(atStation),
               [&](const RunTally& attempt) { return attempt.station == self->station; });
  AppendUnitChange(connection, YieldScope::Station, unit.plan, atStation, run, dayClosed);
}

// `where` is a condition on r or c, and `values` fill its placeholders, the same for both scopes.
// No change row is removed here, so summing the same runs twice would count them twice.
void SumYieldChanges(SqlConnection& connection, const std::string& where,
                     const std::vector<SqlValue>& values) {
  // The runs first, by their station's index, then their changes.
  for (const YieldScope scope : {YieldScope::Line, YieldScope::Station}) {
    connection.Execute("INSERT INTO " + TallyTable(scope, "sums") + " (plan_name, station, day, " +
                           YieldCountColumns() + ") SELECT c.plan_name, c.station, c.day, " +
                           YieldCountColumns("SUM(c.{})") + " FROM run r CROSS JOIN " +
                           TallyTable(scope, "change") + " c WHERE c.run_id = r.id AND " + where +
                           " GROUP BY c.plan_name, c.station, c.day",
                       values);
  }
}

// Relies on the query's order: a unit's runs come one after another, so one pass with a single
// unit in memory is enough. By station, a unit's runs at two stations count as two units.
void TallyEndedRuns(SqlConnection& connection, const std::string& name, YieldScope scope) {
  const bool byStation = scope == YieldScope::Station;
  using Group = std::tuple<std::string, std::string, std::string>;  // plan, station, day
  std::map<Group, YieldCounts> groups;
  std::vector<RunTally> unit;
  const auto addUnit = [&] {
    std::vector<const RunTally*> attempts;
    for (const RunTally& attempt : unit) attempts.push_back(&attempt);
    if (const std::optional<UnitYield> yield = YieldOfAttempts(attempts)) {
      AddCounts(groups[{unit.front().plan, yield->station, yield->day}], yield->counts, 1);
    }
    unit.clear();
  };
  for (const SqlRow& row : connection.Query(
           std::string("SELECT r.id, r.serial, r.plan_name, r.station, r.start_utc, e.verdict"
                       " FROM run r JOIN run_end e ON e.run_id = r.id ORDER BY r.plan_name, "
                       "r.serial, ") +
           (byStation ? "r.station, " : "") + "r.start_utc, r.id")) {
    const RowReader reader(row, name);
    RunTally attempt{reader.Integer(0),
                     reader.Text(1),
                     reader.Text(2),
                     reader.Text(3),
                     reader.Text(4),
                     OutcomeOf(reader, 5),
                     true};
    // A change of plan or serial, or of station where that counts, closes the unit gathered so far
    // before this attempt starts the next.
    if (!unit.empty() && (std::tie(unit.front().plan, unit.front().serial) !=
                              std::tie(attempt.plan, attempt.serial) ||
                          (byStation && unit.front().station != attempt.station))) {
      addUnit();
    }
    unit.push_back(std::move(attempt));
  }
  // The last unit has no later row to close it.
  if (!unit.empty()) addUnit();
  for (const auto& [group, counts] : groups) {
    // Adds to whatever the sums table holds, so runs already summed there would be counted again.
    Append(connection, TallyTable(scope, "sums"), std::get<0>(group),
           {std::get<1>(group), std::get<2>(group), counts}, std::nullopt);
  }
}

}  // namespace store
