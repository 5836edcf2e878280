// The station's counters over a shift: how many units it tested, how many passed and failed,
// and the first-pass yield, from the runs the store keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/ResultsStore.h"

namespace stationwindow {

struct UnitCounters {
  std::int32_t units = 0;   // serials with at least one verdict
  std::int32_t passed = 0;  // of them, those whose latest verdict is PASS
  std::int32_t failed = 0;  // those whose latest verdict is FAIL
  // The part of the units whose first verdict was PASS; none before the first unit.
  std::optional<double> firstPassYield;
};

// Over `runs` ordered by their start, as the store lists them. A run without a verdict (aborted,
// a station error) counts for no unit: it judged nothing.
UnitCounters CountUnits(const std::vector<store::RunSummary>& runs);

}  // namespace stationwindow
