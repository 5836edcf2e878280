// One recording's reading, from the words read back to the level spectrum of the analysed
// microphone: the sequence both programs take, on the arrays each keeps it in.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/Constants.h"

namespace analysis {

// The microphone a recording is analysed from.
enum class Microphone { One, Two };

// Where one reading goes: the arrays of the program that reads it.
struct RecordingSignals {
  SignalArray& mic1;
  SignalArray& mic2;
  // The analysed microphone's samples, which the transform then overwrites with its real parts.
  SignalArray& analysed;
  // The analysed microphone's samples as recorded, for what shows them after the transform.
  SignalArray& recorded;
  SignalArray& spectrum;
  // The peak of the samples as recorded (TimeSignalPeak).
  double& timeAmp;
};

// The arrays of one reading, owned, for a program that keeps them apart from its other state.
struct ReadingArrays {
  SignalArray mic1{};
  SignalArray mic2{};
  SignalArray analysed{};
  SignalArray recorded{};
  SignalArray spectrum{};
  double timeAmp = 0.0;

  RecordingSignals Signals() { return {mic1, mic2, analysed, recorded, spectrum, timeAmp}; }
};

// Keeps `samples` in `recorded` and their peak in `timeAmp`.
void KeepAsRecorded(const SignalArray& samples, SignalArray& recorded, double& timeAmp);

// Splits the first pairCount pairs of `words` into the two microphones (SplitRecording), copies
// `microphone`'s signal into the analysed array, keeps it as recorded with its peak, and turns
// the analysed array into the level spectrum (ComputeLevelSpectrum). pairCount is 1 or more and
// the pairs lie within `words`; anything else throws std::out_of_range with nothing changed.
void ReadRecording(std::span<const std::int32_t> words, std::int16_t pairCount,
                   Microphone microphone, const RecordingSignals& into);

}  // namespace analysis
