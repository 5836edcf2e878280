// One recording taken from the calibration program and read back, as the test module does it:
// the record command, a pause, the question for its size, and the fetch of its words.
#pragma once

#include <cstdint>

#include "device/QuorvaDll.h"

namespace device {

// The pause between the record command and the question for its size.
inline constexpr int RecordPauseMs = 50;

// The words of a recording whose size the device reports as `reportedBytes`: its low 16 bits
// as a signed byte count, divided by 4 and rounded.
std::int16_t WordCountOf(std::int32_t reportedBytes);

// The complete microphone-2/microphone-1 pairs among wordCount words; 0 when there is none (no
// word, one word, or a negative count).
std::int16_t PairCountOf(std::int16_t wordCount);

struct RecordReadBack {
  // What QV_DSPFuncRx reported, and the words and complete pairs that makes.
  std::int32_t reportedBytes = 0;
  std::int16_t wordCount = 0;
  std::int16_t pairCount = 0;
};

// Records (function 201 without payload), pauses RecordPauseMs, asks for the byte count and, when
// it makes at least one complete pair, fetches the words into `words` from word 0. A pairCount of
// 0 means no recording: nothing was fetched and `words` is as it was.
RecordReadBack RecordAndReadBack(ArrayIntType& words);

}  // namespace device
