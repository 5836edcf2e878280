/*
 * Numbers the runs from 1 in the order given, then copies the list backwards, so the latest comes
 * first with the highest number.
 */
#include "stationwindow/UnitHistory.h"

#include "store/StoredNames.h"

namespace stationwindow {

std::vector<Attempt> AttemptsOf(const std::vector<store::RunSummary>& runs) {
  std::vector<Attempt> attempts;
  std::int32_t number = 0;
  for (const store::RunSummary& run : runs)
    attempts.push_back({++number, run.identity.startUtc, run.identity.station,
                        run.identity.operatorName, store::OutcomeName(run.outcome)});
  return {attempts.rbegin(), attempts.rend()};
}

}  // namespace stationwindow
