#include "bench/FftwReferences.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "analysis/Decibels.h"

using analysis::HighestBin;
using analysis::TransformLength;

FftwComplexTransform::FftwComplexTransform()
    : data_(fftw_alloc_complex(TransformLength)),
      plan_(fftw_plan_dft_1d(TransformLength, data_, data_, FFTW_FORWARD, FFTW_PATIENT)) {}

FftwComplexTransform::~FftwComplexTransform() {
  fftw_destroy_plan(plan_);
  fftw_free(data_);
}

Side FftwComplexTransform::AsSide(const analysis::SignalArray& input) {
  return {[this, &input] {
            for (int k = 0; k < TransformLength; ++k) {
              data_[k][0] = input[k];
              data_[k][1] = 0.0;
            }
          },
          [this] { fftw_execute(plan_); }};
}

FftwWindowToLevels::FftwWindowToLevels()
    : samples_(fftw_alloc_real(TransformLength)),
      bins_(fftw_alloc_complex(HighestBin + 1)),
      levels_(fftw_alloc_real(HighestBin + 1)),
      plan_(fftw_plan_dft_r2c_1d(TransformLength, samples_, bins_, FFTW_PATIENT)),
      numerators_(TransformLength) {
  for (int k = 0; k < TransformLength; ++k)
    numerators_[k] = 1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / TransformLength);
}

FftwWindowToLevels::~FftwWindowToLevels() {
  fftw_destroy_plan(plan_);
  fftw_free(levels_);
  fftw_free(bins_);
  fftw_free(samples_);
}

Side FftwWindowToLevels::AsSide(const analysis::SignalArray& input) {
  return {[this, &input] { std::memcpy(samples_, input.data(), TransformLength * sizeof(double)); },
          [this] {
            for (int k = 0; k < TransformLength; ++k)
              samples_[k] = samples_[k] * numerators_[k] / 2;
            fftw_execute(plan_);
            for (int k = 0; k <= HighestBin; ++k) {
              const double re = bins_[k][0] / TransformLength;
              const double im = bins_[k][1] / TransformLength;
              levels_[k] = analysis::BinMagnitudeToDbSpl(std::sqrt(re * re + im * im));
            }
            benchmark::DoNotOptimize(levels_[HighestBin]);
          }};
}
