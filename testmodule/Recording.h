// One recording from the device: the record command and its read-back.
#pragma once

#include <cstdint>

#include "analysis/Constants.h"
#include "device/ReadBack.h"  // RecordPauseMs, the pause of the read-back

inline constexpr const char* ReadErrorMessage = "Error Reading Data...";

// Keeps the plotted microphone's samples as recorded in RecordedSamples, for the redraws of the
// time plot after the transform has overwritten AnalysisData, and their peak in TimeAmp, the time
// plot's full scale and the spectrum readout's time level.
void KeepRecordedSamples(const analysis::SignalArray& samples);

// The record handler's work once the words of pairCount pairs (1 or more) are in RxArray: reads
// them into the program's arrays (ReadRecordedWords), draws the time plot and plots the spectrum.
void AnalyseAndDrawRecording(std::int16_t pairCount);
