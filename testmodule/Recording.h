// One recording from the device: the record command and its read-back.
#pragma once

// The pause between the record command and the question for its size.
inline constexpr int RecordPauseMs = 50;
inline constexpr const char* ReadErrorMessage = "Error Reading Data...";
