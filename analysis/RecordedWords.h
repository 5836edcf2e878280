// The words of one recording as the device delivers them, split into one signal per microphone.
// Their count is the read-back's (device/ReadBack.h); the layout of a pair is shared with it
// (conversions/RecordedWordLayout.h).
#pragma once

#include <cstdint>
#include <span>

#include "analysis/Constants.h"

namespace analysis {

// Splits the first pairCount pairs of `words` into mic1 and mic2 (word 0 of a pair is
// microphone 2), removes each microphone's mean and scales by RecordedSampleScale; the slots
// after the recording become 0. pairCount is 1 or more, and the pairs lie within `words` and
// the signal arrays; anything else throws std::out_of_range.
void SplitRecording(std::span<const std::int32_t> words, std::int16_t pairCount, SignalArray& mic1,
                    SignalArray& mic2);

}  // namespace analysis
