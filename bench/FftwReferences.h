// FFTW's counterparts of the level spectrum's steps, the references of the benchmarks. Every
// plan is FFTW_PATIENT: FFTW at its best on this machine.
#pragma once

#include <fftw3.h>

#include <vector>

#include "analysis/Constants.h"
#include "bench/Interleaving.h"

// FFTW's in-place complex transform of n points on two split arrays of real and imaginary parts
// (fftw_plan_guru_split_dft), planned on the arrays it is given, which must outlive it.
class FftwSplitTransform {
 public:
  FftwSplitTransform(analysis::SignalArray& re, analysis::SignalArray& im, int n);
  ~FftwSplitTransform();
  FftwSplitTransform(const FftwSplitTransform&) = delete;
  FftwSplitTransform& operator=(const FftwSplitTransform&) = delete;

  // Restores `input` as the real parts, zero imaginary parts; transforms. `input` must outlive
  // the side.
  Side AsSide(const analysis::SignalArray& input);

 private:
  analysis::SignalArray& re_;
  analysis::SignalArray& im_;
  int n_;
  fftw_plan plan_;
};

// Where FFTW's complex transform leaves its results: over its input, or in an array of its own.
enum class Placing { InPlace, OutOfPlace };

// FFTW's complex transform of n points on one array of interleaved real and imaginary parts
// (fftw_plan_dft_1d), the form its vector code takes, in place or out of place.
class FftwComplexTransform {
 public:
  explicit FftwComplexTransform(int n, Placing placing);
  ~FftwComplexTransform();
  FftwComplexTransform(const FftwComplexTransform&) = delete;
  FftwComplexTransform& operator=(const FftwComplexTransform&) = delete;

  // Restores `input` as the real parts, zero imaginary parts; transforms. `input` must outlive
  // the side.
  Side AsSide(const analysis::SignalArray& input);

 private:
  int n_;
  fftw_complex* data_;
  fftw_complex* results_;
  fftw_plan plan_;
};

// The division by n that the program's transform does and FFTW's does not, on the same arrays:
// a multiplication by 1 / n, exact for a power of two.
Side DivisionByLength(analysis::SignalArray& re, analysis::SignalArray& im, int n,
                      const analysis::SignalArray& input);

// FFTW's real-input transform of n points (fftw_plan_dft_r2c_1d), the half-size transform the
// program's order of arithmetic cannot take: the limit beside the measurements.
class FftwRealTransform {
 public:
  explicit FftwRealTransform(int n = analysis::TransformLength);
  ~FftwRealTransform();
  FftwRealTransform(const FftwRealTransform&) = delete;
  FftwRealTransform& operator=(const FftwRealTransform&) = delete;

  // Restores `input` as the samples; transforms. `input` must outlive the side.
  Side AsSide(const analysis::SignalArray& input);

 private:
  int n_;
  double* samples_;
  fftw_complex* bins_;
  fftw_plan plan_;
};

// How FFTW's window to levels takes the magnitudes and their logarithms: on the widest vectors
// with the C library's vector log10 (libmvec), or one bin at a time with its scalar log10.
enum class LevelArithmetic { Vector, Scalar };

// Window to levels as FFTW and the C library do it: the level spectrum's window (a table of the
// same weights), FFTW's real-input transform, the magnitudes divided by n, and the level
// conversion of bins 0 to n / 2 in the same arithmetic with the C library's log10.
class FftwWindowToLevels {
 public:
  explicit FftwWindowToLevels(int n, LevelArithmetic arithmetic);
  ~FftwWindowToLevels();
  FftwWindowToLevels(const FftwWindowToLevels&) = delete;
  FftwWindowToLevels& operator=(const FftwWindowToLevels&) = delete;

  // Restores `input` as the samples; windows, transforms and converts. `input` must outlive the
  // side.
  Side AsSide(const analysis::SignalArray& input);
  // Windows, transforms and converts `samples`, leaving the levels of bins 0 to n / 2 in
  // `levels`.
  void Levels(const analysis::SignalArray& samples, analysis::SignalArray& levels);

 private:
  // Windows, transforms and converts the samples in place, into levels_.
  void WindowToLevels();

  int n_;
  LevelArithmetic arithmetic_;
  double* samples_;
  fftw_complex* bins_;
  double* levels_;
  fftw_plan plan_;
  std::vector<double> numerators_;
};
