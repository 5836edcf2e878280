// The sweep: the window's eleven frequencies on one channel, one recording at each, and the level
// read at the bin nearest each frequency.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/Sweep.h"
#include "measure/Arguments.h"
#include "measure/RecordingAnalysis.h"

namespace measure {

// Called before each step with the step (from 1) and its frequency.
using StepStarted = std::function<void(std::int32_t step, double frequency)>;

class DeviceSession;

// On the open `device`: the sweep as below, ending with the swept channel's tone off; the device
// stays open. Throws RecordingFailure or Interrupted.
std::vector<analysis::SweepEntry> SweepOnDevice(DeviceSession& device,
                                                const MeasureRequest& request,
                                                RecordingArrays& arrays,
                                                const StepStarted& stepStarted);

// Opens the device and runs the window's sweep of the channel set to request.level (typed into
// its level field, its output box checked, then the sweep started): each step sets the frequency
// field, waits request.settleMs, records, reads the level at the frequency's bin and waits
// again. Then the tone is off and the device closed. The entries of steps 1 to 11, in order.
// Throws DeviceFailure, RecordingFailure or Interrupted, with the tone off and the device closed.
std::vector<analysis::SweepEntry> MeasureSweep(const MeasureRequest& request,
                                               RecordingArrays& arrays,
                                               const StepStarted& stepStarted);

}  // namespace measure
