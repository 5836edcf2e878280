#include "bench/FftwReferences.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "analysis/Decibels.h"
#include "analysis/DoubleLanes.h"
#include "analysis/LaneKernels.h"
#include "analysis/VectorWidth.h"
#include "bench/VectorLog10.h"

using namespace analysis;

namespace {

// One transform of n points, contiguous.
fftw_iodim Contiguous(int n) { return {n, 1, 1}; }

// Both arrays times 1 / n, on the widest lanes, as the program's transform would do it alone.
WITH_WIDE_VECTORS void DivideByLength(double* re, double* im, int n) {
  const double scale = 1.0 / n;
  DoubleLanes reciprocal;
  SplatLanes(reciprocal, scale);
  // Rounds n down to whole sets of lanes; the scalar loop below takes the rest, which is
  // everything when n is below LaneCount.
  const int laneSlots = n / LaneCount * LaneCount;
  for (int k = 0; k < laneSlots; k += LaneCount) {
    DoubleLanes r, i;
    LoadLanes(r, re + k);
    LoadLanes(i, im + k);
    StoreLanes(re + k, r * reciprocal);
    StoreLanes(im + k, i * reciprocal);
  }
  for (int k = laneSlots; k < n; ++k) {
    re[k] = re[k] * scale;
    im[k] = im[k] * scale;
  }
}

// A bin's ratio to the reference pressure and its level, in the program's arithmetic.
double LevelOfRatio(double r, double log10OfR) {
  using namespace analysis;
  return (r < FloorRatio ? FloorLevel : AmplitudeDecibels * log10OfR) + LevelOffset;
}
double RatioOfMagnitude(double magnitude) {
  using namespace analysis;
  return magnitude * RootTwoToFourFigures * HannNoiseBandwidthBins / WordRangeInThousands /
         SpectrumMicSensitivity / ReferencePressure;
}

// Bins `from` to n / 2 one at a time, with the C library's scalar sqrt and log10.
void ScalarLevels(const fftw_complex* bins, double* levels, int n, int from) {
  for (int k = from; k <= n / 2; ++k) {
    const double re = bins[k][0] / n;
    const double im = bins[k][1] / n;
    const double r = RatioOfMagnitude(std::sqrt(re * re + im * im));
    levels[k] = LevelOfRatio(r, std::log10(r));
  }
}

// The same on a kernel's lanes (analysis/LaneKernels.h): the parts gathered into lanes, the
// magnitudes' square roots and the ratios on the vectors, `Log10` of the lanes, then the floor;
// the bins left over one at a time.
template <typename Kernel, typename Log10>
LANES_INLINE void LevelsOnLanes(const fftw_complex* bins, double* levels, int n) {
  using Lanes = typename Kernel::Lanes;
  constexpr int Count = LanesOf<Lanes>;
  const int laneBins = (n / 2 + 1) / Count * Count;
  Lanes scale, floorLevel;
  SplatLanes(scale, 1.0 / n);
  SplatLanes(floorLevel, analysis::FloorLevel);
  for (int k = 0; k < laneBins; k += Count) {
    Lanes re, im;
    for (int lane = 0; lane < Count; ++lane) {
      re[lane] = bins[k + lane][0];
      im[lane] = bins[k + lane][1];
    }
    re = re * scale;
    im = im * scale;
    Lanes magnitude = re * re + im * im;
    Kernel::SquareRoot(magnitude);
    const Lanes r = magnitude * analysis::RootTwoToFourFigures * analysis::HannNoiseBandwidthBins /
                    analysis::WordRangeInThousands / analysis::SpectrumMicSensitivity /
                    analysis::ReferencePressure;
    Lanes logs;
    Log10::Of(logs, r);
    StoreLanes(levels + k,
               (r < analysis::FloorRatio ? floorLevel : analysis::AmplitudeDecibels * logs) +
                   analysis::LevelOffset);
  }
  ScalarLevels(bins, levels, n, laneBins);
}

#if ANALYSIS_X86_KERNELS
ANALYSIS_AVX512_TARGET void VectorLevelsAvx512(const fftw_complex* bins, double* levels, int n) {
  LevelsOnLanes<analysis::Avx512Kernel, VectorLog10Avx512>(bins, levels, n);
}
ANALYSIS_AVX2_TARGET void VectorLevelsAvx2(const fftw_complex* bins, double* levels, int n) {
  LevelsOnLanes<analysis::Avx2Kernel, VectorLog10Avx2>(bins, levels, n);
}
#endif

// On the widest vectors this processor runs (as the program's levels); without AVX2 there is no
// vector log10 of libmvec's to take, and the bins go one at a time.
void VectorLevels(const fftw_complex* bins, double* levels, int n) {
#if ANALYSIS_X86_KERNELS
  switch (analysis::WidestVectorWidth()) {
    case analysis::VectorWidth::Avx512:
      return VectorLevelsAvx512(bins, levels, n);
    case analysis::VectorWidth::Avx2:
      return VectorLevelsAvx2(bins, levels, n);
    default:
      break;
  }
#endif
  ScalarLevels(bins, levels, n, 0);
}

}  // namespace

// Planning with FFTW_PATIENT overwrites the arrays, so data must be put into re and im after
// construction.
FftwSplitTransform::FftwSplitTransform(SignalArray& re, SignalArray& im, int n)
    : re_(re), im_(im), n_(n) {
  const fftw_iodim dimension = Contiguous(n);
  // In place: the outputs are the inputs. The split form has no sign: it is the forward
  // transform.
  plan_ = fftw_plan_guru_split_dft(1, &dimension, 0, nullptr, re.data(), im.data(), re.data(),
                                   im.data(), FFTW_PATIENT);
}

FftwSplitTransform::~FftwSplitTransform() { fftw_destroy_plan(plan_); }

Side FftwSplitTransform::AsSide(const SignalArray& input) {
  return {[this, &input] {
            // The transform is in place and leaves its output here, so both parts have to be reset
            // before each run.
            std::copy_n(input.begin(), n_, re_.begin());
            std::fill_n(im_.begin(), n_, 0.0);
          },
          [this] { fftw_execute(plan_); }};
}

FftwComplexTransform::FftwComplexTransform(int n, Placing placing)
    : n_(n),
      data_(fftw_alloc_complex(n)),
      results_(placing == Placing::InPlace ? data_ : fftw_alloc_complex(n)),
      plan_(fftw_plan_dft_1d(n, data_, results_, FFTW_FORWARD, FFTW_PATIENT)) {}

FftwComplexTransform::~FftwComplexTransform() {
  fftw_destroy_plan(plan_);
  if (results_ != data_) fftw_free(results_);
  fftw_free(data_);
}

Side FftwComplexTransform::AsSide(const SignalArray& input) {
  return {[this, &input] {
            for (int k = 0; k < n_; ++k) {
              data_[k][0] = input[k];
              data_[k][1] = 0.0;
            }
          },
          [this] { fftw_execute(plan_); }};
}

Side DivisionByLength(SignalArray& re, SignalArray& im, int n, const SignalArray& input) {
  // Both arrays are refilled before each run; dividing the same values again and again would
  // shrink them towards zero and change what is timed.
  return {[&re, &im, &input, n] {
            std::copy_n(input.begin(), n, re.begin());
            std::copy_n(input.begin(), n, im.begin());
          },
          [&re, &im, n] { DivideByLength(re.data(), im.data(), n); }};
}

// A real input has a conjugate-symmetric spectrum, so n / 2 + 1 bins hold all of it: 5 bins for n
// = 8.
FftwRealTransform::FftwRealTransform(int n)
    : n_(n),
      samples_(fftw_alloc_real(n)),
      bins_(fftw_alloc_complex(n / 2 + 1)),
      plan_(fftw_plan_dft_r2c_1d(n, samples_, bins_, FFTW_PATIENT)) {}

FftwRealTransform::~FftwRealTransform() {
  fftw_destroy_plan(plan_);
  fftw_free(bins_);
  fftw_free(samples_);
}

Side FftwRealTransform::AsSide(const SignalArray& input) {
  return {[this, &input] { std::copy_n(input.begin(), n_, samples_); },
          [this] { fftw_execute(plan_); }};
}

FftwWindowToLevels::FftwWindowToLevels(int n, LevelArithmetic arithmetic)
    : n_(n),
      arithmetic_(arithmetic),
      samples_(fftw_alloc_real(n)),
      bins_(fftw_alloc_complex(n / 2 + 1)),
      levels_(fftw_alloc_real(n / 2 + 1)),
      plan_(fftw_plan_dft_r2c_1d(n, samples_, bins_, FFTW_PATIENT)),
      numerators_(n) {
  for (int k = 0; k < n; ++k) numerators_[k] = 1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / n);
}

FftwWindowToLevels::~FftwWindowToLevels() {
  fftw_destroy_plan(plan_);
  fftw_free(levels_);
  fftw_free(bins_);
  fftw_free(samples_);
}

void FftwWindowToLevels::WindowToLevels() {
  for (int k = 0; k < n_; ++k) samples_[k] = samples_[k] * numerators_[k] / 2;
  fftw_execute(plan_);
  if (arithmetic_ == LevelArithmetic::Vector)
    VectorLevels(bins_, levels_, n_);
  else
    ScalarLevels(bins_, levels_, n_, 0);
}

Side FftwWindowToLevels::AsSide(const SignalArray& input) {
  return {[this, &input] { std::copy_n(input.begin(), n_, samples_); },
          [this] {
            WindowToLevels();
            // Marks a result as used, so that the compiler cannot discard the level computation.
            benchmark::DoNotOptimize(levels_[n_ / 2]);
          }};
}

void FftwWindowToLevels::Levels(const SignalArray& samples, SignalArray& levels) {
  std::copy_n(samples.begin(), n_, samples_);
  WindowToLevels();
  // Slots of levels above n / 2 keep what they held.
  std::copy_n(levels_, n_ / 2 + 1, levels.begin());
}
