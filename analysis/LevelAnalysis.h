// What the test module reads off the level spectrum: the spectral maximum and the distortion of
// the played tone, with their readout lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/Constants.h"

namespace analysis {

// How the readouts scale: the spectrum's bin width in Hz, and what turns the time signal's peak
// into a pressure (peak * FullScaleVolts / FullScaleCounts, read with MicSensitivity).
struct ReadoutScale {
  double BinWidth = 0.0;
  double MicSensitivity = 0.0;
  double FullScaleVolts = 0.0;
  double FullScaleCounts = 0.0;
};

// The strongest of bins 100 to HighestBin above 0 dB SPL (bin 0 and level 0 if none), the level
// in dB SPL of the time signal's peak `timeAmp`, and the summary line with both.
struct SpectralMaximum {
  std::int32_t MaxBin = 0;
  double MaxLevel = 0.0;
  double TimeLevel = 0.0;
  std::string Line;
};
SpectralMaximum FindSpectralMaximum(const SignalArray& spectrum, double timeAmp,
                                    const ReadoutScale& scale);

// Harmonic distortion (THD) over harmonics 2 to 21, or total distortion (TDC) over the 30
// highest bins outside the fundamental and its four neighbours on each side.
enum class DistortionKind { Harmonic, Total };

// Called with each bin the distortion analysis marks, at the moment it marks it.
using DistortionTickSink = std::function<void(std::int32_t bin)>;

struct DistortionAnalysis {
  // Empty when the stimulus frequency lies beyond bins 0 to HighestBin; nothing is then read
  // from the spectrum and no bin is marked.
  std::optional<std::int32_t> FundamentalBin;
  double DistortionPercent = 0.0;
  std::int16_t DistortionBins = 0;
  std::string Line;
};

// A harmonic distortion of a fundamental without a harmonic in the spectrum has no value.
inline bool HasDistortionValue(const DistortionAnalysis& distortion) {
  return distortion.DistortionBins > 0;
}

// The bin of a stimulus frequency text (read as a decimal number: what does not read counts as
// ReadDecimalNumber says), or empty when it lies beyond bins 0 to HighestBin.
std::optional<std::int32_t> FundamentalBinOf(std::string_view stimulusFrequencyText,
                                             double binWidth);

// The distortion of the tone being played, from the stimulus frequency text (the checked
// channel's frequency field; empty when no channel is on: no analysis, no line, no mark). TDC is
// worked out in `sorted`, the working copy of the spectrum. A fundamental beyond the spectrum
// gives a line saying so, and no value. Each marked bin goes to `mark` (which may be empty).
std::optional<DistortionAnalysis> AnalyseDistortion(const SignalArray& spectrum,
                                                    SignalArray& sorted,
                                                    std::string_view stimulusFrequencyText,
                                                    DistortionKind kind, double binWidth,
                                                    const DistortionTickSink& mark);

}  // namespace analysis
