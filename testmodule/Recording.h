// One recording from the device: the record command and its read-back.
#pragma once

#include <cstdint>

#include "device/ReadBack.h"  // RecordPauseMs, the pause of the read-back

inline constexpr const char* ReadErrorMessage = "Error Reading Data...";

// The record handler's work once the words of pairCount pairs (1 or more) are in RxArray: reads
// them into the program's arrays (ReadRecordedWords), draws the time plot and plots the spectrum.
void AnalyseAndDrawRecording(std::int16_t pairCount);
