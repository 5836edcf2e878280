// The waits of the benchmarks' production test plan (two tones and two sweeps), slept in the
// order a run waits them: a tone its settle time and the device's pause of its one recording; a
// sweep, at each of its frequencies, its settle time, the recording's pause and its settle time
// again. The reference side of the station's benchmarks: a run can take no less.
#pragma once

#include <functional>

inline constexpr int PlanTones = 2;
inline constexpr int PlanSweeps = 2;

// The plan's steps: tones first, then sweeps, numbered from 1.
inline constexpr int PlanSteps = PlanTones + PlanSweeps;

// Whether step `index` (from 1) is a tone.
bool IsToneStep(int index);

// The sum of the plan's waits with every settle time `settleMs`, in ms.
int PlanWaitsMs(int settleMs);

// Sleeps the plan's waits with every settle time `settleMs`, and calls `stepDone(index)` after
// the waits of each step.
void SleepPlanWaits(int settleMs, const std::function<void(int index)>& stepDone = {});
