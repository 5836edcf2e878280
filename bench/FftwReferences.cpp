/*
 * Wraps FFTW plans as benchmark sides, whose untimed half reloads the input and whose timed half
 * executes the plan. Each class makes its plan once in the constructor, on buffers that stay in
 * place for the object's life, and destroys it in the destructor. The sides capture the object or
 * arrays by pointer or reference, so they must not be used after those are gone.
 * FftwWindowToLevels adds the window and level conversion around its plan, shared by its side and
 * by Levels.
 */
#include "bench/FftwReferences.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "analysis/DoubleLanes.h"

using analysis::SignalArray;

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

// The initializers run in the order the members are declared, so the buffer exists before the plan
// is made on it.
FftwComplexTransform::FftwComplexTransform(int n)
    : n_(n),
      data_(fftw_alloc_complex(n)),
      plan_(fftw_plan_dft_1d(n, data_, data_, FFTW_FORWARD, FFTW_PATIENT)) {}

FftwComplexTransform::~FftwComplexTransform() {
  fftw_destroy_plan(plan_);
  // Memory from FFTW's allocator must go back through fftw_free, not delete or free.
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

FftwWindowToLevels::FftwWindowToLevels(int n)
    : n_(n),
      samples_(fftw_alloc_real(n)),
      bins_(fftw_alloc_complex(n / 2 + 1)),
      levels_(fftw_alloc_real(n / 2 + 1)),
      plan_(fftw_plan_dft_r2c_1d(n, samples_, bins_, FFTW_PATIENT)),
      numerators_(n) {
  // Slot 1 gets 1 - cos(0) = 0 and slot n / 2 + 1 gets 1 - cos(pi) = 2, which the later halving
  // turns into weight 1.
  for (int k = 0; k < n; ++k) numerators_[k] = 1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / n);
}

FftwWindowToLevels::~FftwWindowToLevels() {
  fftw_destroy_plan(plan_);
  fftw_free(levels_);
  fftw_free(bins_);
  fftw_free(samples_);
}

void FftwWindowToLevels::WindowToLevels() {
  using namespace analysis;
  // The window is applied in place, so samples_ must be loaded afresh before each call; a second
  // call alone would window twice.
  for (int k = 0; k < n_; ++k) samples_[k] = samples_[k] * numerators_[k] / 2;
  fftw_execute(plan_);
  for (int k = 0; k <= n_ / 2; ++k) {
    // FFTW's forward transform is unscaled, so the division by n happens here.
    const double re = bins_[k][0] / n_;
    const double im = bins_[k][1] / n_;
    const double x = std::sqrt(re * re + im * im) * RootTwoToFourFigures * HannNoiseBandwidthBins /
                     WordRangeInThousands;
    const double r = x / SpectrumMicSensitivity / ReferencePressure;
    levels_[k] = (r < FloorRatio ? FloorLevel : 20 * std::log10(r)) + LevelOffset;
  }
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
