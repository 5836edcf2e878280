/*
 * Takes one recording from the device, splits it into the two microphones' signals and computes
 * the peak and the level spectrum of the chosen one.
 */
#include "measure/RecordingAnalysis.h"

#include <string>

#include "analysis/RecordedWords.h"
#include "analysis/TimeSignal.h"
#include "analysis/WindowedLevels.h"
#include "device/ReadBack.h"

RecordingFailure::RecordingFailure(std::int32_t reportedBytes)
    : std::runtime_error("the recording failed: the device reported " +
                         std::to_string(reportedBytes) + " bytes, not one complete sample pair") {}

namespace {

constexpr std::int16_t Microphone1 = 1;

}  // namespace

void RecordAndAnalyse(RecordingArrays& arrays, std::int16_t microphone) {
  const RecordReadBack readBack = RecordAndReadBack(arrays.words);
  if (readBack.pairCount == 0) throw RecordingFailure(readBack.reportedBytes);
  analysis::SplitRecording(arrays.words, readBack.pairCount, arrays.mic1, arrays.mic2);
  // Any number but 1 selects microphone 2.
  arrays.samples = microphone == Microphone1 ? arrays.mic1 : arrays.mic2;
  // The peak is taken before the spectrum, which transforms samples in place; mic1 and mic2 stay
  // as recorded.
  arrays.timeAmp = analysis::TimeSignalPeak(arrays.samples);
  analysis::ComputeLevelSpectrum(arrays.samples, arrays.spectrum);
}
