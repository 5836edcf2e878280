#include "tests/simulator/LevelReading.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "analysis/LevelAnalysis.h"
#include "analysis/RecordedWords.h"
#include "analysis/WindowedLevels.h"
#include "conversions/Conversions.h"

namespace simtest {

LevelReading::LevelReading(std::span<const std::int32_t> words, int microphone) {
  analysis::SignalArray mic1{};
  analysis::SignalArray mic2{};
  analysis::SplitRecording(words, static_cast<std::int16_t>(words.size() / 2), mic1, mic2);
  analysis::ComputeLevelSpectrum(microphone == Microphone2 ? mic2 : mic1, spectrum_);
}

double LevelReading::LevelDbSpl(int bin) const { return spectrum_[static_cast<std::size_t>(bin)]; }

double LevelReading::BandLevelDbSpl(int centreBin, int halfWidth) const {
  double power = 0.0;
  for (int bin = centreBin - halfWidth; bin <= centreBin + halfWidth; ++bin)
    power += std::pow(10.0, LevelDbSpl(bin) / 10.0);
  // The test module's window over the slots a recording fills, and its transform W at whole
  // bins k by a direct sum: a tone on a bin gives the bin k away |W(k)|^2 / |W(0)|^2 of its
  // power.
  analysis::SignalArray window{};
  window.fill(1.0);
  analysis::ApplyHannWindow(analysis::TransformLength, window);
  auto windowPowerAt = [&](int k) {
    std::complex<double> sum = 0.0;
    for (int n = 0; n < quorva_sim::DefaultPairsPerRecording; ++n) {
      sum += window[static_cast<std::size_t>(n)] *
             std::polar(1.0, -2.0 * std::numbers::pi * k * n / analysis::TransformLength);
    }
    return std::norm(sum);
  };
  double share = 0.0;
  for (int k = -halfWidth; k <= halfWidth; ++k) share += windowPowerAt(k);
  return 10.0 * std::log10(power * windowPowerAt(0) / share);
}

double LevelReading::ThdPercent(int fundamentalBin) const {
  analysis::SignalArray sorted{};
  // The frequency of the bin's centre, written out in full, reads back as that bin.
  const auto distortion = analysis::AnalyseDistortion(
      spectrum_, sorted, conversions::FormatFixed(fundamentalBin * BinWidthHz, 10),
      analysis::DistortionKind::Harmonic, BinWidthHz, {});
  return distortion ? distortion->DistortionPercent : 0.0;
}

double AmplitudeOfWholeCycles(std::span<const double> samples, int length, int cycles) {
  std::complex<double> sum = 0.0;
  for (int n = 0; n < length; ++n) {
    sum += samples[static_cast<std::size_t>(n)] *
           std::polar(1.0, -2.0 * std::numbers::pi * cycles * n / length);
  }
  return 2.0 * std::abs(sum) / length;
}

}  // namespace simtest
