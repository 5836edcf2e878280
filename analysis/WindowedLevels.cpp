#include "analysis/WindowedLevels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Decibels.h"
#include "analysis/DoubleLanes.h"
#include "analysis/LaneBatch.h"
#include "analysis/LaneKernels.h"
#include "analysis/LaneLevels.h"
#include "analysis/ReproducibleMath.h"
#include "analysis/Transform.h"

namespace analysis {
namespace {

// The numerator of the window's weight of slot k for length n, 1 - cos(2 pi (k - 1) / n). A
// sample is multiplied by it and then divided by 2, so the products are those of the cosine taken
// in place.
double HannNumerator(int k, int n) { return 1.0 - Cosine(2.0 * std::numbers::pi * (k - 1) / n); }

// The numerators of every power of two the transform takes, each length's computed at its first
// use (safely across threads), so that a program that reads one length computes that one alone:
// table p serves length 2^p.
constexpr int TabledLengths = std::countr_zero(static_cast<unsigned>(TransformLength)) + 1;

// The table of length n, or none for a length that is not a tabled power of two.
const std::vector<double>* TabledNumerators(int n) {
  if (n > TransformLength || !std::has_single_bit(static_cast<unsigned>(n))) return nullptr;
  static std::array<std::vector<double>, TabledLengths> tables;
  static std::array<std::once_flag, TabledLengths> built;
  const int p = std::countr_zero(static_cast<unsigned>(n));
  std::vector<double>& table = tables[p];
  std::call_once(built[p], [&] {
    table.resize(n);
    for (int k = 0; k < n; ++k) table[k] = HannNumerator(k, n);
  });
  return &table;
}

template <typename Kernel>
LANES_INLINE void WeighSamplesOn(double* data, const double* numerators, int n) {
  for (int k = 0; k < n; ++k) data[k] = data[k] * numerators[k] / 2;
}

// |X[k]| into im[k] for slots 0 to n - 1, and for bins 0 to n / 2 its level in dB SPL: on lanes
// where a whole set of them is either, one at a time elsewhere.
template <typename Kernel>
LANES_INLINE void TakeLevelsOn(const double* re, double* im, int n) {
  using Lanes = typename Kernel::Lanes;
  constexpr int Count = LanesOf<Lanes>;
  const int highestBin = n / 2;
  const int laneLevelBins = (highestBin + 1) / Count * Count;
  const int laneSlots = n / Count * Count;
  // Bins in whole batches first, their logarithms' chains overlapping.
  using Batch = LaneBatch<Lanes, Kernel::BatchParts>;
  constexpr int BatchCount = LanesOf<Batch>;
  const int batchLevelBins = (highestBin + 1) / BatchCount * BatchCount;
  for (int k = 0; k < batchLevelBins; k += BatchCount) {
    Batch r, i;
    LoadLanes(r, re + k);
    LoadLanes(i, im + k);
    Batch magnitude = r * r + i * i;
    Unrolled<Kernel::BatchParts>([&](auto part)
                                     LAMBDA_INLINE { Kernel::SquareRoot(magnitude.part[part]); });
    BinMagnitudesToDbSpl(magnitude, magnitude);
    StoreLanes(im + k, magnitude);
  }
  for (int k = batchLevelBins; k < laneSlots; k += Count) {
    Lanes r, i;
    LoadLanes(r, re + k);
    LoadLanes(i, im + k);
    Lanes magnitude = r * r + i * i;
    Kernel::SquareRoot(magnitude);
    if (k < laneLevelBins) BinMagnitudesToDbSpl(magnitude, magnitude);
    StoreLanes(im + k, magnitude);
  }
  for (int k = laneSlots; k < n; ++k) im[k] = SquareRoot(re[k] * re[k] + im[k] * im[k]);
  for (int k = laneLevelBins; k <= highestBin; ++k) im[k] = BinMagnitudeToDbSpl(im[k]);
}

// Both kernels built for each width; the level spectrum runs on the one asked for.
using WeighSamplesKernel = void (*)(double*, const double*, int);
using TakeLevelsKernel = void (*)(const double*, double*, int);
struct LevelKernels {
  WeighSamplesKernel weighSamples;
  TakeLevelsKernel takeLevels;
};

#if ANALYSIS_X86_KERNELS
ANALYSIS_AVX512_TARGET void WeighSamplesAvx512(double* data, const double* numerators, int n) {
  WeighSamplesOn<Avx512Kernel>(data, numerators, n);
}
ANALYSIS_AVX512_TARGET void TakeLevelsAvx512(const double* re, double* im, int n) {
  TakeLevelsOn<Avx512Kernel>(re, im, n);
}
ANALYSIS_AVX2_TARGET void WeighSamplesAvx2(double* data, const double* numerators, int n) {
  WeighSamplesOn<Avx2Kernel>(data, numerators, n);
}
ANALYSIS_AVX2_TARGET void TakeLevelsAvx2(const double* re, double* im, int n) {
  TakeLevelsOn<Avx2Kernel>(re, im, n);
}
#endif

LevelKernels KernelsFor(VectorWidth width) {
  if (!ProcessorRuns(width))
    throw std::invalid_argument("This processor does not run the level spectrum at that width");
  switch (width) {
#if ANALYSIS_X86_KERNELS
    case VectorWidth::Avx512:
      return {WeighSamplesAvx512, TakeLevelsAvx512};
    case VectorWidth::Avx2:
      return {WeighSamplesAvx2, TakeLevelsAvx2};
#endif
    default:
      return {WeighSamplesOn<PortableKernel>, TakeLevelsOn<PortableKernel>};
  }
}

// The window of ApplyHannWindow with the given kernel.
void WeighWithHannWindow(std::int16_t n, SignalArray& data, WeighSamplesKernel weighSamples) {
  if (n <= 0) return;
  if (n > SignalSlots)
    throw std::out_of_range("A window of " + std::to_string(n) + " slots exceeds the " +
                            std::to_string(SignalSlots) + " of the array");
  if (const std::vector<double>* numerators = TabledNumerators(n)) {
    weighSamples(data.data(), numerators->data(), n);
    return;
  }
  for (int k = 0; k < n; ++k) data[k] = data[k] * HannNumerator(k, n) / 2;
}

}  // namespace

void ApplyHannWindow(std::int16_t n, SignalArray& data) {
  WeighWithHannWindow(n, data, KernelsFor(WidestVectorWidth()).weighSamples);
}

void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum) {
  ComputeLevelSpectrum(samples, spectrum, TransformLength);
}

void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum, int n) {
  ComputeLevelSpectrum(samples, spectrum, n, WidestVectorWidth());
}

void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum, int n, VectorWidth width) {
  RequireTransformLength(n);
  const LevelKernels kernels = KernelsFor(width);
  std::fill_n(spectrum.begin(), n, 0.0);
  WeighWithHannWindow(static_cast<std::int16_t>(n), samples, kernels.weighSamples);
  Transform(samples, spectrum, n, width);
  kernels.takeLevels(samples.data(), spectrum.data(), n);
}

}  // namespace analysis
