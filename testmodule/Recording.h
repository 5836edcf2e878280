// One recording from the device: the record command and its read-back.
#pragma once

#include <cstdint>

#include "device/ReadBack.h"  // RecordPauseMs, the pause of the read-back

inline constexpr const char* ReadErrorMessage = "Error Reading Data...";

// The record handler's work once the words of pairCount pairs (1 or more) are in RxArray: splits
// them into the two microphones, takes the plotted one into AnalysisData and RecordedSamples,
// draws the time plot, computes the level spectrum and plots it.
void AnalyseAndDrawRecording(std::int16_t pairCount);
