// The time signal of a recording.
#pragma once

#include "analysis/Constants.h"

namespace analysis {

// The largest absolute value of slots 1 to TimePeakSlots: the time signal's peak, TimeAmp.
double TimeSignalPeak(const SignalArray& samples);

}  // namespace analysis
