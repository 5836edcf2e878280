// One recording from the device: the record command and read-back, the split of the interleaved
// words into one signal per microphone, their offset removal and scale.
#pragma once

#include <cstdint>

// The pause between the record command and the question for its size.
inline constexpr int RecordPauseMs = 50;
// The factor every recorded value is scaled by once its microphone's mean is removed.
inline constexpr double RecordedSampleScale = 2000.0;
inline constexpr const char* ReadErrorMessage = "Error Reading Data...";

// The words of a recording whose size the device reports as `reportedBytes`: its low 16 bits
// as a signed byte count, divided by 4 and rounded.
std::int16_t WordCountOf(std::int32_t reportedBytes);

// The complete microphone-2/microphone-1 pairs among wordCount words; 0 when there is none (no
// word, one word, or a negative count).
std::int16_t PairCountOf(std::int16_t wordCount);

// Splits the first pairCount pairs of RxArray into Mic1Data and Mic2Data (word 0 of a pair is
// microphone 2), removes each microphone's mean and scales by RecordedSampleScale; the slots
// after the recording become 0. pairCount is 1 or more.
void SplitRecording(std::int16_t pairCount);
