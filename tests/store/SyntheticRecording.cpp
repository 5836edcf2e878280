#include "tests/store/SyntheticRecording.h"

#include <cmath>
#include <numbers>
#include <random>

#include "station/RecordedSpectrum.h"

namespace synthetic {
namespace {

// The simulator's figures (simulator/README.md): a 90 dB SPL tone's amplitude in words, the
// noise's rms 80 dB below it, and a microphone's offset in words.
constexpr double FullLevelDbSpl = 90.0;
constexpr double FullLevelWords = 5141300.0;
constexpr double NoiseRmsWords = 514.13;
constexpr double OffsetWords = 3700.0;
constexpr int RecordedPairs = 4095;
constexpr double SampleRateHz = 24000.0;
// The loudspeaker's harmonics, relative to the tone: 2nd and 3rd.
constexpr double SecondHarmonicGain = 0.01;
constexpr double ThirdHarmonicGain = 0.003;
constexpr double DecibelsPerAmplitudeDecade = 20.0;

}  // namespace

double ToneAmplitudeWords(double levelDbSpl) {
  return FullLevelWords *
         std::pow(10.0, (levelDbSpl - FullLevelDbSpl) / DecibelsPerAmplitudeDecade);
}

std::vector<std::int32_t> ToneWords(double frequencyHz, double amplitudeWords, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, NoiseRmsWords);
  std::vector<std::int32_t> words;
  const double step = 2.0 * std::numbers::pi * frequencyHz / SampleRateHz;
  for (int n = 0; n < RecordedPairs; ++n) {
    const double value =
        OffsetWords +
        amplitudeWords * (std::sin(step * n) + SecondHarmonicGain * std::sin(2 * step * n) +
                          ThirdHarmonicGain * std::sin(3 * step * n));
    words.push_back(static_cast<std::int32_t>(std::lround(value + noise(random))));
  }
  return words;
}

RecordedTone RecordTone(double frequencyHz, double levelDbSpl, std::optional<double> offsetDb,
                        std::uint32_t seed) {
  RecordedTone tone;
  tone.recording.words = ToneWords(frequencyHz, ToneAmplitudeWords(levelDbSpl), seed);
  tone.recording.offsetDb = offsetDb;
  tone.spectrum = station::SpectrumOf(tone.recording).value();
  return tone;
}

}  // namespace synthetic
