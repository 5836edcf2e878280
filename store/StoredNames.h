// The text the store's queries give a run's outcome. The verdicts, step kinds and quantities
// are stored by the names every report uses (station/ResultNames.h).
#pragma once

#include <string>

#include "store/ResultsStore.h"

namespace store {

std::string OutcomeName(RunOutcome outcome);  // PASS, FAIL, INCOMPLETE

}  // namespace store
