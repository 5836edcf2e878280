/*
 * Runs one recording and derives word and pair counts from the reported bytes; the pair count
 * decides whether anything is fetched.
 */
#include "device/ReadBack.h"

#include "conversions/Conversions.h"
#include "conversions/RecordedWordLayout.h"
#include "device/DspFunctions.h"
#include "platform/System.h"

namespace device {

namespace {

constexpr int BytesPerWord = sizeof(std::int32_t);

}  // namespace

std::int16_t WordCountOf(std::int32_t reportedBytes) {
  const std::int16_t bytes = conversions::Low16(reportedBytes);
  // Dividing as double keeps the fraction for rounding: 6 bytes give 1.5, so 2 words. The largest
  // count, 32767 bytes, gives 8192 words, which fits ArrayIntType.
  return static_cast<std::int16_t>(
      conversions::RoundToInt(static_cast<double>(bytes) / BytesPerWord));
}

std::int16_t PairCountOf(std::int16_t wordCount) {
  // Only complete pairs: the microphone-1 word of a last, half pair was not fetched.
  return wordCount >= conversions::WordsPerPair
             ? static_cast<std::int16_t>(wordCount / conversions::WordsPerPair)
             : 0;
}

RecordReadBack RecordAndReadBack(ArrayIntType& words) {
  RecordReadBack readBack;
  QV_DSPFuncTx(RecordFunction, 0);
  Sleep(RecordPauseMs);
  readBack.reportedBytes = QV_DSPFuncRx(RecordFunction);
  readBack.wordCount = WordCountOf(readBack.reportedBytes);
  readBack.pairCount = PairCountOf(readBack.wordCount);
  // The fetch asks for wordCount, so an odd last word arrives too, though pairCount leaves it out.
  if (readBack.pairCount > 0) QV_GetIntArray(&words, readBack.wordCount);
  return readBack;
}

}  // namespace device
