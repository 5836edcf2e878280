// The time signal of the last recording.
#pragma once

#include "testmodule/ProgramState.h"

// The samples the peak is taken over, slots 1 to TimePeakSlots.
inline constexpr int TimePeakSlots = 819;

// The largest absolute value of slots 1 to TimePeakSlots; the spectrum readout's TimeAmp.
double TimeSignalPeak(const SignalArray& samples);
