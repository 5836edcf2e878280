// Writes a run to a results store as it goes: the run's row when it starts, each step when it
// ends, its verdict at its end.
//
// A store that fails when the run starts fails the run before a unit is measured: RunStarted
// throws StoreFailure. A store that fails later does not stop the measurement, so that the report
// is still printed: the failure is kept, nothing more is written, and the caller asks Failure()
// after the report (exit code 5). What the store then holds is the run, incomplete, with the steps
// written before the failure.
#pragma once

#include <optional>
#include <string>

#include "station/RunObserver.h"
#include "store/ResultsStore.h"

namespace store {

class StoreRunObserver final : public station::RunObserver {
 public:
  explicit StoreRunObserver(ResultsStore& store) : store_(store) {}

  void RunStarted(const station::RunIdentity& identity) override;
  void StepFinished(const station::StepResult& step) override;
  void RunFinished(const station::RunResult& run) override;

  // The run's id in the store, once it has started.
  std::optional<RunId> Run() const { return run_; }
  // The message of the store's failure after the run started, if one happened.
  const std::optional<std::string>& Failure() const { return failure_; }

 private:
  template <typename Write>
  void Keep(Write write);

  ResultsStore& store_;
  std::optional<RunId> run_;
  std::optional<std::string> failure_;
};

}  // namespace store
