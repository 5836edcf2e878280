#include "analysis/LevelAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "analysis/Decibels.h"
#include "analysis/ReadoutText.h"
#include "analysis/ReproducibleMath.h"
#include "conversions/Conversions.h"

namespace analysis {
namespace {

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
  return std::string("dB SPL (") + name + ": " + RealToText(percent) +
         "% Bins:" + conversions::IntToStr(bins) + ")";
}

// "         Freq:<frequency>Hz SpecAmp:<level>", the start of every line of a fundamental in the
// spectrum.
std::string FundamentalText(const SignalArray& spectrum, std::int32_t fundamentalBin,
                            double binWidth) {
  return DistortionLinePrefix + RealToText(fundamentalBin * binWidth) +
         "Hz SpecAmp:" + RealToText(spectrum[fundamentalBin]);
}

// The amplitude of a level relative to the fundamental's, in percent, squared.
double SquaredPercentOf(double level, double fundamentalLevel) {
  const double g = PowerOf(10, (level - fundamentalLevel) / 20) * 100;
  return g * g;
}

DistortionAnalysis AnalyseHarmonicDistortion(const SignalArray& spectrum,
                                             std::int32_t fundamentalBin, double binWidth,
                                             const DistortionTickSink& mark) {
  DistortionAnalysis result;
  result.FundamentalBin = fundamentalBin;
  for (int k = FirstHarmonic; k <= LastHarmonic; ++k) {
    const std::int32_t h = k * fundamentalBin;
    if (h >= HighestBin) continue;
    ++result.DistortionBins;
    result.DistortionPercent += SquaredPercentOf(spectrum[h], spectrum[fundamentalBin]);
    mark(h);
  }
  if (HasDistortionValue(result)) {
    result.DistortionPercent = SquareRoot(result.DistortionPercent);
    result.Line = FundamentalText(spectrum, fundamentalBin, binWidth) +
                  PercentText("THD", result.DistortionPercent, result.DistortionBins);
  } else {
    result.Line = FundamentalText(spectrum, fundamentalBin, binWidth) + " (No THD available)";
  }
  return result;
}

// The selection's search over positions 1 to HighestBin - 1 outside the excluded ones: from a
// position i, the position where a scan in increasing order ends that starts with the value at i
// and moves on to every value strictly above the one it holds, so the first of equal values. The
// positions fall into blocks whose first highest value is kept, so that a search scans its own
// block and then compares whole blocks.
class SearchFromPosition {
 public:
  SearchFromPosition(const SignalArray& values, int excludedFrom, int excludedTo)
      : values_(values), excludedFrom_(excludedFrom), excludedTo_(excludedTo) {
    for (int block = 0; block < BlockCount; ++block) FindBlockHighest(block);
  }

  // The position found from i, or 0 when no value there is above the value at i.
  int HighestFrom(int i) const {
    double highest = values_[i];
    int best = 0;
    const int nextBlock = i / BlockSize + 1;
    Scan(i, std::min(nextBlock * BlockSize - 1, LastPosition), highest, best);
    for (int block = nextBlock; block < BlockCount; ++block) {
      const int position = blockHighest_[block];
      if (position > 0 && values_[position] > highest) {
        highest = values_[position];
        best = position;
      }
    }
    return best;
  }

  // After the value at `position` has changed.
  void Changed(int position) { FindBlockHighest(position / BlockSize); }

 private:
  static constexpr int FirstPosition = 1;
  static constexpr int LastPosition = HighestBin - 1;
  static constexpr int BlockSize = 64;
  static constexpr int BlockCount = LastPosition / BlockSize + 1;

  void Scan(int from, int to, double& highest, int& best) const {
    for (int j = from; j <= to; ++j) {
      if ((j < excludedFrom_ || j > excludedTo_) && values_[j] > highest) {
        highest = values_[j];
        best = j;
      }
    }
  }

  // A block without a value above minus infinity keeps 0: none of its values can be chosen.
  void FindBlockHighest(int block) {
    double highest = -std::numeric_limits<double>::infinity();
    int best = 0;
    Scan(std::max(block * BlockSize, FirstPosition),
         std::min(block * BlockSize + BlockSize - 1, LastPosition), highest, best);
    blockHighest_[block] = best;
  }

  const SignalArray& values_;
  int excludedFrom_, excludedTo_;
  std::array<int, BlockCount> blockHighest_{};
};

DistortionAnalysis AnalyseTotalDistortion(const SignalArray& spectrum, SignalArray& sorted,
                                          std::int32_t fundamentalBin, double binWidth,
                                          const DistortionTickSink& mark) {
  sorted = spectrum;
  const std::int32_t excludedFrom = fundamentalBin - ExclusionHalfWidth;
  const std::int32_t excludedTo = fundamentalBin + ExclusionHalfWidth;
  if (fundamentalBin >= FirstOverwrittenFundamental && fundamentalBin <= LastOverwrittenFundamental)
    std::fill(sorted.begin() + excludedFrom, sorted.begin() + excludedTo + 1, ExcludedLevel);

  // Partial selection sort, descending: position i takes the highest value at or after it, from
  // outside the excluded positions; ties keep the lower position.
  SearchFromPosition search(sorted, excludedFrom, excludedTo);
  for (int i = 1; i <= TotalDistortionBins; ++i) {
    const int best = search.HighestFrom(i);
    if (best > 0) {
      std::swap(sorted[i], sorted[best]);
      search.Changed(i);
      search.Changed(best);
      mark(best);
    }
  }

  DistortionAnalysis result;
  result.FundamentalBin = fundamentalBin;
  for (int i = 1; i <= TotalDistortionBins; ++i) {
    ++result.DistortionBins;
    result.DistortionPercent += SquaredPercentOf(sorted[i], spectrum[fundamentalBin]);
  }
  result.DistortionPercent = SquareRoot(result.DistortionPercent);
  result.Line = FundamentalText(spectrum, fundamentalBin, binWidth) +
                PercentText("TDC", result.DistortionPercent, result.DistortionBins);
  return result;
}

}  // namespace

SpectralMaximum FindSpectralMaximum(const SignalArray& spectrum, double timeAmp,
                                    const ReadoutScale& scale) {
  SpectralMaximum result;
  for (int i = LowestReportedBin; i <= HighestBin; ++i) {
    if (spectrum[i] > result.MaxLevel) {
      result.MaxLevel = spectrum[i];
      result.MaxBin = i;
    }
  }
  result.TimeLevel =
      PressureToDbSpl(timeAmp * scale.FullScaleVolts / scale.FullScaleCounts, scale.MicSensitivity);
  result.Line = "Max. Freq:" + RealToText(result.MaxBin * scale.BinWidth) +
                "Hz SpecAmp:" + RealToText(result.MaxLevel) +
                " TimeAmp:" + RealToText(result.TimeLevel) + " dB SPL";
  return result;
}

std::optional<std::int32_t> FundamentalBinOf(std::string_view stimulusFrequencyText,
                                             double binWidth) {
  const double frequency = conversions::ReadDecimalNumber(stimulusFrequencyText).value;
  const std::optional<std::int32_t> bin = conversions::RoundToInt32(frequency / binWidth);
  if (!bin || *bin < 0 || *bin > HighestBin) return std::nullopt;
  return bin;
}

std::optional<DistortionAnalysis> AnalyseDistortion(const SignalArray& spectrum,
                                                    SignalArray& sorted,
                                                    std::string_view stimulusFrequencyText,
                                                    DistortionKind kind, double binWidth,
                                                    const DistortionTickSink& mark) {
  if (stimulusFrequencyText.empty()) return std::nullopt;
  const DistortionTickSink markBin = mark ? mark : DistortionTickSink([](std::int32_t) {});
  const bool harmonic = kind == DistortionKind::Harmonic;
  const std::optional<std::int32_t> fundamentalBin =
      FundamentalBinOf(stimulusFrequencyText, binWidth);
  if (!fundamentalBin) {
    // No bin of the spectrum stands for this frequency, so there is no level to show.
    DistortionAnalysis result;
    result.Line = DistortionLinePrefix + " beyond the spectrum (No " + (harmonic ? "THD" : "TDC") +
                  " available)";
    return result;
  }
  return harmonic ? AnalyseHarmonicDistortion(spectrum, *fundamentalBin, binWidth, markBin)
                  : AnalyseTotalDistortion(spectrum, sorted, *fundamentalBin, binWidth, markBin);
}

}  // namespace analysis
