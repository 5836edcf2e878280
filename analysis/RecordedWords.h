// The words of one recording as the device delivers them: their count from the reported byte
// count, and their split into one signal per microphone.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/Constants.h"

namespace analysis {

// The words of a recording whose size the device reports as `reportedBytes`: its low 16 bits
// as a signed byte count, divided by 4 and rounded.
std::int16_t WordCountOf(std::int32_t reportedBytes);

// The complete microphone-2/microphone-1 pairs among wordCount words; 0 when there is none (no
// word, one word, or a negative count).
std::int16_t PairCountOf(std::int16_t wordCount);

// Splits the first pairCount pairs of `words` into mic1 and mic2 (word 0 of a pair is
// microphone 2), removes each microphone's mean and scales by RecordedSampleScale; the slots
// after the recording become 0. pairCount is 1 or more, and the pairs lie within `words` and
// the signal arrays; anything else throws std::out_of_range.
void SplitRecording(std::span<const std::int32_t> words, std::int16_t pairCount, SignalArray& mic1,
                    SignalArray& mic2);

}  // namespace analysis
