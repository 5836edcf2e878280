#include "testmodule/Recording.h"

#include <algorithm>

#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"
#include "platform/Conversions.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Readouts.h"
#include "testmodule/Settings.h"
#include "testmodule/TimePlot.h"
#include "testmodule/Transform.h"

namespace {

constexpr int BytesPerWord = sizeof(std::int32_t);
constexpr int WordsPerPair = 2;

// Holds RecordingInProgress for the handler's run, however it ends.
class RecordingScope {
 public:
  RecordingScope() { RecordingInProgress = true; }
  ~RecordingScope() { RecordingInProgress = false; }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;
};

}  // namespace

std::int16_t WordCountOf(std::int32_t reportedBytes) {
  const std::int16_t bytes = Low16(reportedBytes);
  return static_cast<std::int16_t>(RoundToInt(static_cast<double>(bytes) / BytesPerWord));
}

std::int16_t PairCountOf(std::int16_t wordCount) {
  // Only complete pairs: the microphone-1 word of a last, half pair was not fetched.
  return wordCount >= WordsPerPair ? static_cast<std::int16_t>(wordCount / WordsPerPair) : 0;
}

void SplitRecording(std::int16_t pairCount) {
  std::fill(Mic1Data.begin(), Mic1Data.end(), 0.0);
  std::fill(Mic2Data.begin(), Mic2Data.end(), 0.0);
  double sum1 = 0.0, sum2 = 0.0;
  for (int p = 0; p < pairCount; ++p) {
    Mic2Data[p] = RxArray[WordsPerPair * p];
    Mic1Data[p] = RxArray[WordsPerPair * p + 1];
    sum1 += Mic1Data[p];
    sum2 += Mic2Data[p];
  }
  const double mean1 = sum1 / pairCount;
  const double mean2 = sum2 / pairCount;
  for (int j = 0; j < pairCount; ++j) {
    Mic1Data[j] = (Mic1Data[j] - mean1) * RecordedSampleScale;
    Mic2Data[j] = (Mic2Data[j] - mean2) * RecordedSampleScale;
  }
}

void TZidodORE::Button3Click() {
  const RecordingScope recording;
  DisplayMode = RecordingDisplayed;
  QV_DSPFuncTx(RecordFunction, 0);
  Sleep(RecordPauseMs);
  const std::int16_t WordCount = WordCountOf(QV_DSPFuncRx(RecordFunction));
  const std::int16_t PairCount = PairCountOf(WordCount);
  if (PairCount == 0) {
    ShowMessage(ReadErrorMessage);
    return;
  }
  QV_GetIntArray(&RxArray, WordCount);
  SplitRecording(PairCount);
  AnalysisData = RadioButton1.Checked() ? Mic1Data : Mic2Data;
  RecordedSamples = AnalysisData;
  TimeAmp = TimeSignalPeak(RecordedSamples);
  ComputeLevelSpectrum();
  ReadSpectrum({});
}
