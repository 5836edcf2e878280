#include "testmodule/LevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Conversions.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Settings.h"

namespace {

constexpr int RealTextDecimals = 2;
constexpr int RealTextWidth = 7;

constexpr double ReferencePressure = 0.00002;
constexpr double FloorRatio = 0.001;
constexpr double FloorLevel = -100.0;

// Maxima below this bin are not reported.
constexpr int LowestReportedBin = 100;

constexpr int FirstHarmonic = 2;
constexpr int LastHarmonic = 21;

// TDC sums this many bins, found among positions 1 to HighestBin - 1, outside the fundamental's
// bin and ExclusionHalfWidth bins on each side of it.
constexpr int TotalDistortionBins = 30;
constexpr int ExclusionHalfWidth = 4;
// For fundamentals in this range the excluded bins are also overwritten in the working copy with
// ExcludedLevel, so that they cannot enter the sum even after a swap has moved them.
constexpr int FirstOverwrittenFundamental = 5;
constexpr int LastOverwrittenFundamental = 29;
constexpr double ExcludedLevel = -999.0;

const std::string DistortionLinePrefix = "         Freq:";

std::string PercentText(const char* name, double percent, std::int16_t bins) {
  return std::string("dB SPL (") + name + ": " + RealToText(percent) + "% Bins:" + IntToStr(bins) +
         ")";
}

// "         Freq:<frequency>Hz SpecAmp:<level>", the start of every line of a fundamental in the
// spectrum.
std::string FundamentalText(std::int32_t fundamentalBin) {
  return DistortionLinePrefix + RealToText(fundamentalBin * BinWidth) +
         "Hz SpecAmp:" + RealToText(Spectrum[fundamentalBin]);
}

// The amplitude of a level relative to the fundamental's, in percent, squared.
double SquaredPercentOf(double level, double fundamentalLevel) {
  const double g = PowerOf(10, (level - fundamentalLevel) / 20) * 100;
  return g * g;
}

DistortionAnalysis AnalyseHarmonicDistortion(std::int32_t fundamentalBin,
                                             const DistortionTickSink& mark) {
  DistortionAnalysis result;
  result.FundamentalBin = fundamentalBin;
  for (int k = FirstHarmonic; k <= LastHarmonic; ++k) {
    const std::int32_t h = k * fundamentalBin;
    if (h >= HighestBin) continue;
    ++result.DistortionBins;
    result.DistortionPercent += SquaredPercentOf(Spectrum[h], Spectrum[fundamentalBin]);
    mark(h);
  }
  if (result.DistortionBins > 0) {
    result.DistortionPercent = std::sqrt(result.DistortionPercent);
    result.Line = FundamentalText(fundamentalBin) +
                  PercentText("THD", result.DistortionPercent, result.DistortionBins);
  } else {
    result.Line = FundamentalText(fundamentalBin) + " (No THD available)";
  }
  return result;
}

DistortionAnalysis AnalyseTotalDistortion(std::int32_t fundamentalBin,
                                          const DistortionTickSink& mark) {
  SortedSpectrum = Spectrum;
  const std::int32_t excludedFrom = fundamentalBin - ExclusionHalfWidth;
  const std::int32_t excludedTo = fundamentalBin + ExclusionHalfWidth;
  if (fundamentalBin >= FirstOverwrittenFundamental && fundamentalBin <= LastOverwrittenFundamental)
    std::fill(SortedSpectrum.begin() + excludedFrom, SortedSpectrum.begin() + excludedTo + 1,
              ExcludedLevel);

  // Partial selection sort, descending: position i takes the highest value at or after it, from
  // outside the excluded positions; ties keep the lower position.
  // The positions searched run from i to HighestBin - 1 in increasing order, in two stretches
  // around the excluded ones.
  for (int i = 1; i <= TotalDistortionBins; ++i) {
    double highest = SortedSpectrum[i];
    int best = 0;
    const auto search = [&](int from, int to) {
      for (int j = from; j <= to; ++j) {
        if (SortedSpectrum[j] > highest) {
          highest = SortedSpectrum[j];
          best = j;
        }
      }
    };
    search(i, std::min(excludedFrom - 1, HighestBin - 1));
    search(std::max(i, excludedTo + 1), HighestBin - 1);
    if (best > 0) {
      std::swap(SortedSpectrum[i], SortedSpectrum[best]);
      mark(best);
    }
  }

  DistortionAnalysis result;
  result.FundamentalBin = fundamentalBin;
  for (int i = 1; i <= TotalDistortionBins; ++i) {
    ++result.DistortionBins;
    result.DistortionPercent += SquaredPercentOf(SortedSpectrum[i], Spectrum[fundamentalBin]);
  }
  result.DistortionPercent = std::sqrt(result.DistortionPercent);
  result.Line = FundamentalText(fundamentalBin) +
                PercentText("TDC", result.DistortionPercent, result.DistortionBins);
  return result;
}

}  // namespace

std::string RealToText(double x) { return FormatFixed(x, RealTextDecimals, RealTextWidth); }

double PressureToDbSpl(double x) {
  const double r = x / MicSensitivity / ReferencePressure;
  if (r < FloorRatio) return FloorLevel;
  return 20 * std::log10(r);
}

double PowerOf(double base, double exponent) { return std::exp(exponent * std::log(base)); }

SpectralMaximum FindSpectralMaximum() {
  SpectralMaximum result;
  for (int i = LowestReportedBin; i <= HighestBin; ++i) {
    if (Spectrum[i] > result.MaxLevel) {
      result.MaxLevel = Spectrum[i];
      result.MaxBin = i;
    }
  }
  result.Line = "Max. Freq:" + RealToText(result.MaxBin * BinWidth) +
                "Hz SpecAmp:" + RealToText(result.MaxLevel) + " TimeAmp:" +
                RealToText(PressureToDbSpl(TimeAmp * FullScaleVolts / FullScaleCounts)) + " dB SPL";
  return result;
}

std::optional<std::int32_t> FundamentalBinOf(const std::string& stimulusFrequencyText) {
  const double frequency = ReadDecimalNumber(stimulusFrequencyText).value;
  const std::optional<std::int32_t> bin = RoundToInt32(frequency / BinWidth);
  if (!bin || *bin < 0 || *bin > HighestBin) return std::nullopt;
  return bin;
}

std::optional<DistortionAnalysis> AnalyseDistortion(const std::string& stimulusFrequencyText,
                                                    const DistortionTickSink& mark) {
  if (stimulusFrequencyText.empty()) return std::nullopt;
  if (DistortionMode != HarmonicDistortion && DistortionMode != TotalDistortion)
    return std::nullopt;
  const bool harmonic = DistortionMode == HarmonicDistortion;
  const std::optional<std::int32_t> fundamentalBin = FundamentalBinOf(stimulusFrequencyText);
  if (!fundamentalBin) {
    // No bin of the spectrum stands for this frequency, so there is no level to show.
    DistortionAnalysis result;
    result.Line = DistortionLinePrefix + " beyond the spectrum (No " + (harmonic ? "THD" : "TDC") +
                  " available)";
    return result;
  }
  return harmonic ? AnalyseHarmonicDistortion(*fundamentalBin, mark)
                  : AnalyseTotalDistortion(*fundamentalBin, mark);
}
