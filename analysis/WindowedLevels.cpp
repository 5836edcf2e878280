#include "analysis/WindowedLevels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Decibels.h"
#include "analysis/DoubleLanes.h"
#include "analysis/LaneLevels.h"
#include "analysis/ReproducibleMath.h"
#include "analysis/Transform.h"

namespace analysis {
namespace {

// The numerator of the window's weight of slot k for length n, 1 - cos(2 pi (k - 1) / n). A
// sample is multiplied by it and then divided by 2, so the products are those of the cosine taken
// in place.
double HannNumerator(int k, int n) { return 1.0 - Cosine(2.0 * std::numbers::pi * (k - 1) / n); }

// The numerators of every power of two the transform takes, computed once (the first caller
// builds them, safely across threads): table p serves length 2^p.
constexpr int TabledLengths = std::countr_zero(static_cast<unsigned>(TransformLength)) + 1;

// The table of length n, or none for a length that is not a tabled power of two.
const std::vector<double>* TabledNumerators(int n) {
  if (n > TransformLength || !std::has_single_bit(static_cast<unsigned>(n))) return nullptr;
  static const std::array<std::vector<double>, TabledLengths> tables = [] {
    std::array<std::vector<double>, TabledLengths> t;
    for (int p = 0; p < TabledLengths; ++p) {
      const int length = 1 << p;
      t[p].resize(length);
      for (int k = 0; k < length; ++k) t[p][k] = HannNumerator(k, length);
    }
    return t;
  }();
  return &tables[std::countr_zero(static_cast<unsigned>(n))];
}

WITH_WIDE_VECTORS void WeighSamples(double* data, const double* numerators, int n) {
  for (int k = 0; k < n; ++k) data[k] = data[k] * numerators[k] / 2;
}

// The bins whose levels are taken on lanes; the rest of the levels one at a time.
constexpr int LaneLevelBins = (HighestBin + 1) / LaneCount * LaneCount;
static_assert(TransformLength % LaneCount == 0);

// |X[k]| into im[k], and for bins 0 to HighestBin its level in dB SPL.
WITH_WIDE_VECTORS void TakeLevels(const double* re, double* im) {
  for (int k = 0; k < TransformLength; k += LaneCount) {
    DoubleLanes r, i;
    LoadLanes(r, re + k);
    LoadLanes(i, im + k);
    DoubleLanes magnitude = r * r + i * i;
    SquareRootLanes(magnitude);
    if (k < LaneLevelBins) BinMagnitudesToDbSpl(magnitude, magnitude);
    StoreLanes(im + k, magnitude);
  }
  for (int k = LaneLevelBins; k <= HighestBin; ++k) im[k] = BinMagnitudeToDbSpl(im[k]);
}

}  // namespace

void ApplyHannWindow(std::int16_t n, SignalArray& data) {
  if (n <= 0) return;
  if (n > SignalSlots)
    throw std::out_of_range("A window of " + std::to_string(n) + " slots exceeds the " +
                            std::to_string(SignalSlots) + " of the array");
  if (const std::vector<double>* numerators = TabledNumerators(n)) {
    WeighSamples(data.data(), numerators->data(), n);
    return;
  }
  for (int k = 0; k < n; ++k) data[k] = data[k] * HannNumerator(k, n) / 2;
}

void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum) {
  std::fill_n(spectrum.begin(), TransformLength, 0.0);
  ApplyHannWindow(TransformLength, samples);
  Transform(samples, spectrum, TransformLength);
  TakeLevels(samples.data(), spectrum.data());
}

}  // namespace analysis
