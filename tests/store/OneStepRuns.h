// Runs of one step of single-reading points written into a results store through its own
// interface, as the line's tests make them: the values are the tests' own, so that a test can
// compute what the store should give from them alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/Results.h"
#include "store/ResultsStore.h"

namespace one_step_runs {

// One reading of `quantity` and the limits it is judged against.
struct Reading {
  station::Quantity quantity;
  double value;
  station::Limits limits;
};

// A run's identity at `stationName`, started at `startUtc`, of the plan `planName` (one text for
// every plan of these tests), its operator named after the station.
station::RunIdentity Identity(const std::string& serial, const std::string& stationName,
                              const std::string& startUtc, const std::string& planName);

// Step 1, a tone step `name` at `frequencyHz`: each reading a point of its own, judged by the
// station's rules against its limits, and the step FAIL when a point fails.
station::StepResult ToneStep(const std::string& name, double frequencyHz,
                             const std::vector<Reading>& readings);

// Begins the run of `identity`, adds `step` and, unless `endUtc` is absent (a run that stays
// incomplete), ends it then with the step's verdict. Returns the run's id.
store::RunId WriteRun(store::ResultsStore& store, const station::RunIdentity& identity,
                      const station::StepResult& step, const std::optional<std::string>& endUtc);

}  // namespace one_step_runs
