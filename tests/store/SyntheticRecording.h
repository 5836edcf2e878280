// One microphone's words of a recording made up as the simulator's bench makes them
// (simulator/AcousticBench.cpp): a tone with its second and third harmonics, the microphone's
// offset, and noise of the simulator's rms, 80 dB below a 90 dB SPL tone's amplitude. For the
// store's tests and the line's benchmarks, whose runs keep their spectra as the program's do.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "station/Results.h"

namespace synthetic {

// A recording's pairs (4095) of the tone at `frequencyHz` and `amplitudeWords`; the same seed
// gives the same words.
std::vector<std::int32_t> ToneWords(double frequencyHz, double amplitudeWords, std::uint32_t seed);

// The amplitude in words of a tone of `levelDbSpl` at the microphone, as the simulator's.
double ToneAmplitudeWords(double levelDbSpl);

// A tone step's recording and its spectrum, computed as the program computes it.
struct RecordedTone {
  station::SpectrumRecording recording;
  std::vector<double> spectrum;
};
RecordedTone RecordTone(double frequencyHz, double levelDbSpl, std::optional<double> offsetDb,
                        std::uint32_t seed);

}  // namespace synthetic
