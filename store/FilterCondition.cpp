/*
 * Builds a WHERE clause from the fields a filter sets, pushing each value in the order of its
 * placeholder.
 */
#include "store/FilterCondition.h"

#include <optional>

#include "station/ResultNames.h"

namespace store {

Condition FilterCondition(const RunFilter& filter) {
  Condition condition;
  // A plan and a station give " WHERE r.plan_name = ? AND r.station = ?".
  const auto add = [&](const char* sql, std::optional<SqlValue> value) {
    condition.sql += condition.sql.empty() ? " WHERE " : " AND ";
    condition.sql += sql;
    if (value) condition.values.push_back(std::move(*value));
  };
  if (filter.serial) add("r.serial = ?", *filter.serial);
  if (filter.plan) add("r.plan_name = ?", *filter.plan);
  if (filter.station) add("r.station = ?", *filter.station);
  // NULL needs IS NULL and takes no value. The caller must outer join run_end, or the runs without
  // an end are lost before this test.
  if (filter.outcome == RunOutcome::Incomplete) add("e.verdict IS NULL", std::nullopt);
  if (filter.outcome == RunOutcome::Pass)
    add("e.verdict = ?", std::string(station::VerdictText(station::Verdict::Pass)));
  if (filter.outcome == RunOutcome::Fail)
    add("e.verdict = ?", std::string(station::VerdictText(station::Verdict::Fail)));
  if (filter.startsAtOrAfter) add("r.start_utc >= ?", *filter.startsAtOrAfter);
  if (filter.startsAtOrBefore) add("r.start_utc <= ?", *filter.startsAtOrBefore);
  return condition;
}

}  // namespace store
