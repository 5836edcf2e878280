// Stores as older programs left them, for the migrations' tests: the schema of an older version,
// and a run's rows as versions 1 to 4 wrote them (1 to 3: the plan's text in the run's row, the
// spectrum's levels as plain binary64; 4: the plan's text once, the levels packed).
#pragma once

#include <cstdint>

#include "station/Results.h"
#include "store/ResultsStore.h"
#include "store/SqlConnection.h"

// A store written now, as version 5 left it: without the failures' tallies and the stations' own
// yields, as its owner.
void LeaveAsVersion5(store::SqlConnection& owner);

// Replaces the store's tables by those of `version`, empty, as the store's owner.
void RecreateAtVersion(store::SqlConnection& owner, std::int64_t version);

// The run's rows, as a program of `version` (1 to 4) wrote them (its calibrations and corrections
// left out: version 1 had none), without its end when not `ended` (a run still going, or cut
// off). Returns the run's number.
store::RunId WriteAsOlderVersion(store::SqlConnection& connection, const station::RunResult& run,
                                 std::int64_t version, bool ended = true);
