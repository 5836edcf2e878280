// Told of a run as it goes, so that what keeps the results (the store) writes each step when it
// ends and a run that never ends stays incomplete with the steps it finished.
#pragma once

#include <cstdint>

#include "station/Results.h"

namespace station {

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Before the first step is measured; identity.endUtc is empty.
  virtual void RunStarted(const RunIdentity& identity) = 0;
  // Before a step (`index` from 1, in the plan's order) is measured; for a window's progress.
  virtual void StepStarted(std::int32_t /*index*/) {}
  // When a step has its points and verdict.
  virtual void StepFinished(const StepResult& step) = 0;
  // When the run has its verdict and end time; not called for a run that ends otherwise (a
  // signal, a failed recording).
  virtual void RunFinished(const RunResult& run) = 0;
};

}  // namespace station
