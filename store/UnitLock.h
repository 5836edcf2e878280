// A unit's attempts at a plan are tallied at each run's end from its other ended runs (its yields,
// the steps and points it failed). The unit's lock, held to the end of the run's end transaction,
// makes two stations ending runs of one unit, in whatever order of their starts, each see the
// other's end.
#pragma once

#include <string>

#include "store/ResultsStore.h"
#include "store/SqlConnection.h"

namespace store {

struct RunUnit {
  std::string plan;
  std::string serial;
};

// Inside the run's end transaction: the run's unit, its lock held to the transaction's end.
RunUnit LockUnitOfRun(SqlConnection& connection, const std::string& name, RunId run);

}  // namespace store
