/*
 * Forwards run events to the store, using the id from BeginRun for each later write. Step and end
 * writes go through Keep, which turns a StoreFailure into kept text.
 */
#include "store/StoreRunObserver.h"

#include "store/StoreFailure.h"

namespace store {

template <typename Write>
void StoreRunObserver::Keep(Write write) {
  if (!run_ || failure_) return;
  try {
    write(*run_);
  } catch (const StoreFailure& failure) {
    failure_ = failure.what();
  }
}

void StoreRunObserver::RunStarted(const station::RunIdentity& identity) {
  // If BeginRun throws, run_ keeps its old value, so a fresh observer's Keep writes nothing.
  run_ = store_.BeginRun(identity);
}

void StoreRunObserver::StepFinished(const station::StepResult& step) {
  Keep([&](RunId run) { store_.AddStep(run, step); });
}

void StoreRunObserver::RunFinished(const station::RunResult& result) {
  Keep([&](RunId run) { store_.EndRun(run, result.identity.endUtc, result.verdict); });
}

}  // namespace store
