// FFTW's counterparts of the level spectrum's steps, the references of the benchmarks.
#pragma once

#include <fftw3.h>

#include <vector>

#include "analysis/Constants.h"
#include "bench/Interleaving.h"

// FFTW's in-place complex transform of TransformLength points (FFTW_PATIENT).
class FftwComplexTransform {
 public:
  FftwComplexTransform();
  ~FftwComplexTransform();
  FftwComplexTransform(const FftwComplexTransform&) = delete;
  FftwComplexTransform& operator=(const FftwComplexTransform&) = delete;

  // Restores `input` as the real parts, zero imaginary parts; transforms. `input` must outlive
  // the side.
  Side AsSide(const analysis::SignalArray& input);

 private:
  fftw_complex* data_;
  fftw_plan plan_;
};

// The level spectrum's window (a table of the same weights), FFTW's real-to-complex transform
// (FFTW_PATIENT), the magnitudes divided by the length and the same level conversion for bins 0
// to HighestBin.
class FftwWindowToLevels {
 public:
  FftwWindowToLevels();
  ~FftwWindowToLevels();
  FftwWindowToLevels(const FftwWindowToLevels&) = delete;
  FftwWindowToLevels& operator=(const FftwWindowToLevels&) = delete;

  // Restores `input` as the samples; windows, transforms and converts. `input` must outlive the
  // side.
  Side AsSide(const analysis::SignalArray& input);

 private:
  double* samples_;
  fftw_complex* bins_;
  double* levels_;
  fftw_plan plan_;
  std::vector<double> numerators_;
};
