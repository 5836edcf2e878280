/*
 * Synthesises a two-microphone recording, runs the level and distortion analysis on each
 * microphone, and prints the readings as C++ initializers. The words are made pair by pair from a
 * tone, an offset and noise, then split into one signal per microphone, and each signal goes
 * through the same sequence of analysis calls. The noise generator's state runs through both
 * microphones' words, so changing the order or number of draws changes every later word.
 */
#include "tests/analysis/FixedRecording.h"

#include <charconv>
#include <cmath>
#include <string>

#include "analysis/LevelAnalysis.h"
#include "analysis/RecordedWords.h"
#include "analysis/TimeSignal.h"
#include "analysis/WindowedLevels.h"

namespace fixedrecording {
namespace {

// A full recording of the simulated device.
constexpr std::int16_t RecordedPairs = 4095;

// Microphone 1 hears a 1000 Hz triangle (24 samples a period at 24000 Hz: odd harmonics for THD
// to read), microphone 2 a 300 Hz square wave; both have an offset and a little noise.
constexpr int Mic1Period = 24;
constexpr std::int64_t Mic1Peak = 3000000;
constexpr std::int32_t Mic1Offset = 12345;
constexpr int Mic2Period = 80;
constexpr std::int32_t Mic2Peak = 1000000;
constexpr std::int32_t Mic2Offset = -777;
// Noise from the top 12 bits of a 32-bit linear congruential generator, centred on zero.
constexpr std::uint32_t NoiseMultiplier = 1664525;
constexpr std::uint32_t NoiseIncrement = 1013904223;
// A 12-bit draw lies in 0 to 4095, so after centring the noise lies in -2048 to 2047.
constexpr int NoiseShift = 20;
constexpr std::int32_t NoiseCentre = 2048;

// The tone the analysis reads the distortion of, as the frequency field holds it.
constexpr const char* StimulusFrequency = "1000";

// Rises from -Mic1Peak at phase 0 through 0 at phase 6 to +Mic1Peak at phase 12, then falls back.
// Each step is exactly 6000000 / 12 = 500000, so the division never rounds.
std::int32_t Triangle(int n) {
  const int half = Mic1Period / 2;
  const int phase = n % Mic1Period;
  const std::int64_t rise = phase < half ? phase : Mic1Period - phase;
  return static_cast<std::int32_t>(-Mic1Peak + 2 * Mic1Peak * rise / half);
}

// 40 samples high, then 40 low: 24000 / 80 = 300 Hz.
std::int32_t Square(int n) { return n % Mic2Period < Mic2Period / 2 ? Mic2Peak : -Mic2Peak; }

Reading Read(analysis::SignalArray analysisData) {
  using namespace analysis;
  Reading reading{};
  // The peak is taken from the recorded samples, before the array is handed to
  // ComputeLevelSpectrum.
  reading.TimeAmp = TimeSignalPeak(analysisData);
  SignalArray spectrum{};
  ComputeLevelSpectrum(analysisData, spectrum);
  std::copy_n(spectrum.begin(), reading.Levels.size(), reading.Levels.begin());

  const ReadoutScale scale{BinWidthHz, SpectrumMicSensitivity, TimeFullScaleVolts,
                           TimeFullScaleCounts};
  const SpectralMaximum maximum = FindSpectralMaximum(spectrum, reading.TimeAmp, scale);
  reading.MaxBin = maximum.MaxBin;
  reading.MaxLevel = maximum.MaxLevel;
  reading.TimeLevel = maximum.TimeLevel;

  SignalArray sorted{};
  // Both microphones are analysed at the 1000 Hz stimulus, although microphone 2 hears 300 Hz. The
  // empty last argument means that no bins are marked.
  const auto thd = AnalyseDistortion(spectrum, sorted, StimulusFrequency, DistortionKind::Harmonic,
                                     BinWidthHz, {});
  const auto tdc =
      AnalyseDistortion(spectrum, sorted, StimulusFrequency, DistortionKind::Total, BinWidthHz, {});
  reading.ThdPercent = thd->DistortionPercent;
  reading.ThdBins = thd->DistortionBins;
  reading.TdcPercent = tdc->DistortionPercent;
  reading.TdcBins = tdc->DistortionBins;
  return reading;
}

}  // namespace

// to_chars writes hexadecimal without the 0x prefix, so the sign is taken off and put before it:
// 1.0 gives 0x1p+0. Using signbit keeps the sign of -0.0.
std::string HexLiteral(double x) {
  char digits[32];
  const bool negative = std::signbit(x);
  const auto end =
      std::to_chars(digits, digits + sizeof digits, std::fabs(x), std::chars_format::hex).ptr;
  return (negative ? "-0x" : "0x") + std::string(digits, end);
}

std::vector<std::int32_t> FixedRecordingWords() {
  std::vector<std::int32_t> words;
  std::uint32_t noise = 0;
  const auto nextNoise = [&noise] {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From 0 the first state
    // is 1013904223, whose top 12 bits are 966, so the first noise value is 966 - 2048 = -1082.
    noise = noise * NoiseMultiplier + NoiseIncrement;
    return static_cast<std::int32_t>(noise >> NoiseShift) - NoiseCentre;
  };
  for (int n = 0; n < RecordedPairs; ++n) {
    // The first word is -777 + 1000000 - 1082 = 998141.
    words.push_back(Mic2Offset + Square(n) + nextNoise());
    words.push_back(Mic1Offset + Triangle(n) + nextNoise());
  }
  return words;
}

std::array<Reading, 2> ReadFixedRecording() {
  analysis::SignalArray mic1{}, mic2{};
  analysis::SplitRecording(FixedRecordingWords(), RecordedPairs, mic1, mic2);
  return {Read(mic1), Read(mic2)};
}

// The values are written in the order of Reading's fields, because the initializers are
// positional; a field that moves must move here too.
void WriteReadings(const std::array<Reading, 2>& readings, std::ostream& out) {
  for (const Reading& r : readings) {
    out << "{{";
    for (std::size_t bin = 0; bin < r.Levels.size(); ++bin)
      out << (bin % 4 == 0 ? "\n " : " ") << HexLiteral(r.Levels[bin]) << ",";
    out << "},\n " << HexLiteral(r.TimeAmp) << ", " << r.MaxBin << ", " << HexLiteral(r.MaxLevel)
        << ", " << HexLiteral(r.TimeLevel) << ",\n " << HexLiteral(r.ThdPercent) << ", "
        << r.ThdBins << ", " << HexLiteral(r.TdcPercent) << ", " << r.TdcBins << "},\n";
  }
}

}  // namespace fixedrecording
