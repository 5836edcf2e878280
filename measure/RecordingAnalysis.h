// One recording read back and turned into the level spectrum of one microphone, as the window's
// record handler does it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/RecordingReading.h"
#include "device/QuorvaDll.h"

namespace measure {

// The arrays of one reading, as the window keeps them: both microphones' signals, the analysed
// one (transformed in place) and its samples as recorded, its level spectrum and the peak as
// recorded (analysis::ReadingArrays); the words read back, and the working copy the total
// distortion sorts.
struct RecordingArrays : analysis::ReadingArrays {
  ArrayIntType words{};
  analysis::SignalArray sorted{};
  // The complete pairs of the last recording read back.
  std::int16_t pairCount = 0;
};

// The device reported no complete sample pair.
class RecordingFailure : public std::runtime_error {
 public:
  explicit RecordingFailure(std::int32_t reportedBytes);
};

// Records, reads back and fills `arrays` from microphone `microphone` (1 or 2); throws
// RecordingFailure and leaves them as they were when the device reports no complete pair.
void RecordAndAnalyse(RecordingArrays& arrays, std::int16_t microphone);

// Microphone `microphone`'s words (1 or 2) of the last recording in `arrays`, one per pair: what
// its spectrum is computed from.
std::vector<std::int32_t> MicrophoneWords(const RecordingArrays& arrays, std::int16_t microphone);

}  // namespace measure
