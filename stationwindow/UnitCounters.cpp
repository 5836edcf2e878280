/*
 * Folds the runs into one record per serial, then counts the records. A unit tested twice counts
 * once: with A failing then passing and B passing, there are 2 units, 2 passed and a yield of 0.5.
 */
#include "stationwindow/UnitCounters.h"

#include <map>
#include <string>

namespace stationwindow {

namespace {

struct UnitVerdicts {
  store::RunOutcome first = store::RunOutcome::Incomplete;
  store::RunOutcome latest = store::RunOutcome::Incomplete;
};

}  // namespace

UnitCounters CountUnits(const std::vector<store::RunSummary>& runs) {
  std::map<std::string, UnitVerdicts> bySerial;
  for (const store::RunSummary& run : runs) {
    // Skipped before the serial is entered, so an aborted first attempt neither adds a unit nor
    // spoils its first pass.
    if (run.outcome == store::RunOutcome::Incomplete) continue;
    const auto [unit, isNew] = bySerial.try_emplace(run.identity.serial);
    if (isNew) unit->second.first = run.outcome;
    unit->second.latest = run.outcome;
  }
  UnitCounters counters;
  std::int32_t firstPass = 0;
  for (const auto& [serial, verdicts] : bySerial) {
    ++counters.units;
    if (verdicts.latest == store::RunOutcome::Pass) ++counters.passed;
    if (verdicts.latest == store::RunOutcome::Fail) ++counters.failed;
    if (verdicts.first == store::RunOutcome::Pass) ++firstPass;
  }
  if (counters.units > 0) counters.firstPassYield = static_cast<double>(firstPass) / counters.units;
  return counters;
}

}  // namespace stationwindow
