#include "testmodule/Recording.h"

#include <cstdint>

#include "analysis/RecordingReading.h"
#include "device/ReadBack.h"
#include "platform/Dialogs.h"
#include "testmodule/Analysis.h"
#include "testmodule/Plots.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"

namespace {

// Holds RecordingInProgress for the handler's run, however it ends.
class RecordingScope {
 public:
  RecordingScope() { RecordingInProgress = true; }
  ~RecordingScope() { RecordingInProgress = false; }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;
};

}  // namespace

void TZidodORE::Button3Click() {
  const RecordingScope recording;
  DisplayMode = DisplayedResult::Recording;
  const std::int16_t PairCount = device::RecordAndReadBack(RxArray).pairCount;
  RecordingFailed = PairCount == 0;
  if (RecordingFailed) {
    ShowMessage(ReadErrorMessage);
    return;
  }
  AnalyseAndDrawRecording(PairCount);
}

void KeepRecordedSamples(const SignalArray& samples) {
  analysis::KeepAsRecorded(samples, RecordedSamples, TimeAmp);
}

// The time plot draws RecordedSamples, which the transform leaves alone, so drawing it once the
// whole reading is done shows what drawing it before the transform would.
void AnalyseAndDrawRecording(std::int16_t pairCount) {
  ReadRecordedWords(pairCount);
  DrawTimePlot();
  PlotSpectrum();
}
