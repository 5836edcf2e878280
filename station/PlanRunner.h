// A plan's run: its steps in order, each measured as often as it asks, judged, and told to the
// observer as it finishes.
#pragma once

#include <functional>
#include <string>

#include "station/Measurement.h"
#include "station/Plan.h"
#include "station/Results.h"
#include "station/RunObserver.h"

namespace station {

struct RunOptions {
  // End the run after the first step that fails; the steps after it are not measured.
  bool stopOnFail = false;
};

// The time now, as UTC ISO 8601 text.
using UtcClock = std::function<std::string()>;

// Runs `plan` for the unit of `identity` (its start time set, its end time set here from `now`
// when the last step is judged). Exceptions of `measurement` pass through, after the observer has
// heard of the steps that finished.
RunResult RunPlan(const Plan& plan, const RunIdentity& identity, Measurement& measurement,
                  RunObserver& observer, const RunOptions& options, const UtcClock& now);

// The time now as UTC ISO 8601 text to the second, e.g. 2026-12-20T13:25:31Z.
std::string UtcNow();

}  // namespace station
