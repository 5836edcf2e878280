// What the test module reads off the level spectrum: the spectral maximum and the distortion of
// the played tone, with their readout lines, and the number format and dB SPL conversion of
// every readout.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Fixed point with 2 decimals, right-aligned in 7 characters; a longer text is not cut.
std::string RealToText(double x);

// 20 * log10(x / MicSensitivity / 0.00002), or -100.0 where that ratio is below 0.001.
double PressureToDbSpl(double x);

// base to the power exponent, as exp(exponent * ln(base)).
double PowerOf(double base, double exponent);

// The strongest of bins 100 to HighestBin above 0 dB SPL (bin 0 and level 0 if none), and the
// summary line with it and the time signal's level from TimeAmp.
struct SpectralMaximum {
  std::int32_t MaxBin = 0;
  double MaxLevel = 0.0;
  std::string Line;
};
SpectralMaximum FindSpectralMaximum();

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

// The bin of a stimulus frequency text (read as a decimal number; what does not read counts as
// described for ReadDecimalNumber), or empty when it lies beyond bins 0 to HighestBin.
std::optional<std::int32_t> FundamentalBinOf(const std::string& stimulusFrequencyText);

// The distortion of the tone being played, from the stimulus frequency text (the checked
// channel's frequency field; empty when no channel is on: no analysis, no line, no mark), as
// DistortionMode says: 0 harmonic distortion (THD) over harmonics 2 to 21, 1 total distortion (TDC)
// over the 30 highest bins outside the fundamental and its four neighbours on each side, worked
// out in SortedSpectrum. A fundamental beyond the spectrum gives a line saying so, and no value.
std::optional<DistortionAnalysis> AnalyseDistortion(const std::string& stimulusFrequencyText,
                                                    const DistortionTickSink& mark);
