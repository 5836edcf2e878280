#include "tests/simulator/LevelReading.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace simtest {
namespace {

constexpr int TransformLength = 8192;

const std::vector<std::complex<double>>& Twiddles() {
  static const std::vector<std::complex<double>> table = [] {
    std::vector<std::complex<double>> t(TransformLength);
    for (int i = 0; i < TransformLength; ++i)
      t[i] = std::polar(1.0, -2.0 * std::numbers::pi * i / TransformLength);
    return t;
  }();
  return table;
}

}  // namespace

LevelReading::LevelReading(std::span<const double> samples) {
  double mean = 0.0;
  for (const double s : samples) mean += s;
  mean /= static_cast<double>(samples.size());
  for (std::size_t k = 0; k < samples.size() && k < TransformLength; ++k) {
    const double hann = (1.0 - std::cos(2.0 * std::numbers::pi * (static_cast<double>(k) - 1.0) /
                                        TransformLength)) /
                        2.0;
    windowed_.push_back((samples[k] - mean) * 2000.0 * hann);
  }
}

double LevelReading::LevelDbSpl(int bin) const {
  const std::vector<std::complex<double>>& twiddle = Twiddles();
  std::complex<double> sum = 0.0;
  for (std::size_t n = 0; n < windowed_.size(); ++n) {
    sum += windowed_[n] * twiddle[(static_cast<std::size_t>(bin) * n) % TransformLength];
  }
  const double magnitude = std::abs(sum) / TransformLength;
  const double ratio = magnitude * 1.414 * 1.5 / 4295000.0 / 2000.0 / 0.00002;
  return (ratio < 0.001 ? -100.0 : 20.0 * std::log10(ratio)) + 6.0;
}

double LevelReading::ThdPercent(int fundamentalBin) const {
  const double fundamental = LevelDbSpl(fundamentalBin);
  double sum = 0.0;
  for (int k = 2; k <= 21; ++k) {
    const int bin = k * fundamentalBin;
    if (bin >= 4096) continue;
    const double percent = std::pow(10.0, (LevelDbSpl(bin) - fundamental) / 20.0) * 100.0;
    sum += percent * percent;
  }
  return std::sqrt(sum);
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
