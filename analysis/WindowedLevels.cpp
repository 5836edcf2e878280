#include "analysis/WindowedLevels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Decibels.h"
#include "analysis/DoubleLanes.h"
#include "analysis/ReproducibleMath.h"
#include "analysis/Transform.h"

namespace analysis {
namespace {

// The numerator of the window's weight of slot k for length n, 1 - cos(2 pi (k - 1) / n). A
// sample is multiplied by it and then divided by 2, so the products are those of the cosine taken
// in place.
double HannNumerator(int k, int n) { return 1.0 - Cosine(2.0 * std::numbers::pi * (k - 1) / n); }

// The numerators of the transform's own length, computed once (the first caller builds them,
// safely across threads).
const std::vector<double>& TransformHannNumerators() {
  static const std::vector<double> numerators = [] {
    std::vector<double> table(TransformLength);
    for (int k = 0; k < TransformLength; ++k) table[k] = HannNumerator(k, TransformLength);
    return table;
  }();
  return numerators;
}

WITH_WIDE_VECTORS void WeighSamples(double* data, const double* numerators, int n) {
  for (int k = 0; k < n; ++k) data[k] = data[k] * numerators[k] / 2;
}

// |X[k]| into im[k].
WITH_WIDE_VECTORS void TakeMagnitudes(const double* re, double* im, int n) {
  for (int k = 0; k < n; ++k) im[k] = SquareRoot(re[k] * re[k] + im[k] * im[k]);
}

}  // namespace

void ApplyHannWindow(std::int16_t n, SignalArray& data) {
  if (n <= 0) return;
  if (n > SignalSlots)
    throw std::out_of_range("A window of " + std::to_string(n) + " slots exceeds the " +
                            std::to_string(SignalSlots) + " of the array");
  if (n == TransformLength) {
    WeighSamples(data.data(), TransformHannNumerators().data(), n);
    return;
  }
  for (int k = 0; k < n; ++k) data[k] = data[k] * HannNumerator(k, n) / 2;
}

void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum) {
  std::fill_n(spectrum.begin(), TransformLength, 0.0);
  ApplyHannWindow(TransformLength, samples);
  BitReverseOrder(samples, spectrum, TransformLength);
  ButterflyStages(samples, spectrum, TransformLength);
  TakeMagnitudes(samples.data(), spectrum.data(), TransformLength);
  for (int k = 0; k <= HighestBin; ++k) spectrum[k] = BinMagnitudeToDbSpl(spectrum[k]);
}

}  // namespace analysis
