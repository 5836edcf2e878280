// The scale of the recorded words, which every device library keeps so that the programs read the
// same levels from each: how many words of amplitude a tone of 90 dB SPL has at its microphone,
// and the tone amplitude that plays it. simulator/README.md gives the derivation.
#pragma once

#include <cstdint>

namespace quorva_dll {

inline constexpr std::int32_t SampleRateHz = 24000;
// The tone amplitude that stands for 90 dB SPL; each factor 10 less is 20 dB less.
inline constexpr double FullLevelAmplitude = 10000.0;
inline constexpr double FullLevelDbSpl = 90.0;

// The analysis the bench is calibrated to, as the test module reads a recording: the words of
// one microphone minus their mean, times RecordedSampleScale; a Hann window of phase k - 1 over
// TransformLength slots, of which the first 4095 hold samples; the forward transform divided by
// its length; a bin of magnitude m read as
//   20 log10(m * RootTwoToFourFigures * HannNoiseBandwidthBins / WordRangeInThousands
//            / SpectrumMicSensitivity / ReferencePressure) + LevelOffset dB SPL.
// A device library must not include the analysis, so these are copies of analysis/Constants.h's,
// under its names; a test links both and checks each copy against its original.
namespace analysis_figures {
inline constexpr double RecordedSampleScale = 2000.0;
inline constexpr int TransformLength = 8192;
inline constexpr double RootTwoToFourFigures = 1.414;
inline constexpr double HannNoiseBandwidthBins = 1.5;
inline constexpr double WordRangeInThousands = 4295000.0;
inline constexpr double SpectrumMicSensitivity = 2000.0;
inline constexpr double ReferencePressure = 0.00002;
inline constexpr double LevelOffset = 6.0;
}  // namespace analysis_figures

// Words of amplitude of a 90 dB SPL tone (about 5141300).
double WordAmplitudeAtFullLevel();

}  // namespace quorva_dll
