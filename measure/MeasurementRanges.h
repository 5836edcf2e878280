// The ranges quorva-measure accepts for a measurement, on its command line and in a test plan:
// what the window's controls and the device take.
#pragma once

#include "analysis/Constants.h"
#include "device/ToneCommands.h"

namespace measure {

// The tone's frequency, from the lowest the window sends to the highest whose bin lies in the
// spectrum.
inline constexpr double HighestFrequency = analysis::HighestBin * analysis::BinWidthHz;
// The range of the window's level bars; levels above FullLevel play at full amplitude.
inline constexpr double LowestToneLevel = 0;
inline constexpr double LowestSweepLevel = 1;
inline constexpr double HighestLevel = 100;
inline constexpr double LongestSettleMs = 3600000;

}  // namespace measure
