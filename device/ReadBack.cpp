#include "device/ReadBack.h"

#include "analysis/RecordedWords.h"
#include "device/DspFunctions.h"
#include "platform/System.h"

RecordReadBack RecordAndReadBack(ArrayIntType& words) {
  RecordReadBack readBack;
  QV_DSPFuncTx(RecordFunction, 0);
  Sleep(RecordPauseMs);
  readBack.reportedBytes = QV_DSPFuncRx(RecordFunction);
  readBack.wordCount = analysis::WordCountOf(readBack.reportedBytes);
  readBack.pairCount = analysis::PairCountOf(readBack.wordCount);
  if (readBack.pairCount > 0) QV_GetIntArray(&words, readBack.wordCount);
  return readBack;
}
