/*
 * Carries recorded words through splitting, microphone choice and the spectrum, all on arrays the
 * caller owns.
 */
#include "analysis/RecordingReading.h"

#include "analysis/RecordedWords.h"
#include "analysis/TimeSignal.h"
#include "analysis/WindowedLevels.h"

namespace analysis {

void KeepAsRecorded(const SignalArray& samples, SignalArray& recorded, double& timeAmp) {
  recorded = samples;
  timeAmp = TimeSignalPeak(recorded);
}

void ReadRecording(std::span<const std::int32_t> words, std::int16_t pairCount,
                   Microphone microphone, const RecordingSignals& into) {
  SplitRecording(words, pairCount, into.mic1, into.mic2);
  into.analysed = microphone == Microphone::One ? into.mic1 : into.mic2;
  // Must precede ComputeLevelSpectrum, which replaces the samples in into.analysed that the copy
  // and peak are taken from.
  KeepAsRecorded(into.analysed, into.recorded, into.timeAmp);
  ComputeLevelSpectrum(into.analysed, into.spectrum);
}

}  // namespace analysis
