/*
 * Adds up the plan's waits by formula and sleeps them step by step; the two must agree, so a wait
 * changed in one needs the same change in the other.
 */
#include "bench/PlanWaits.h"

#include <chrono>
#include <thread>

#include "analysis/Sweep.h"
#include "device/ReadBack.h"

using device::RecordPauseMs;

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

bool IsToneStep(int index) { return index <= PlanTones; }

int PlanWaitsMs(int settleMs) {
  const int tone = settleMs + RecordPauseMs;
  // With a settle time of 0 this leaves SweepSteps recording pauses per sweep.
  const int sweep = analysis::SweepSteps * (2 * settleMs + RecordPauseMs);
  return PlanTones * tone + PlanSweeps * sweep;
}

void SleepPlanWaits(int settleMs, const std::function<void(int index)>& stepDone) {
  for (int index = 1; index <= PlanSteps; ++index) {
    if (IsToneStep(index)) {
      SleepMs(settleMs);
      SleepMs(RecordPauseMs);
    } else {
      for (int s = 0; s < analysis::SweepSteps; ++s) {
        SleepMs(settleMs);
        SleepMs(RecordPauseMs);
        SleepMs(settleMs);
      }
    }
    // The default callback is empty, and calling an empty std::function throws.
    if (stepDone) stepDone(index);
  }
}
