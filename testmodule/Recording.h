// One recording from the device: the record command and its read-back.
#pragma once

#include "device/ReadBack.h"  // RecordPauseMs, the pause of the read-back

inline constexpr const char* ReadErrorMessage = "Error Reading Data...";
