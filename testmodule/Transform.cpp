#include "testmodule/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/Conversions.h"
#include "testmodule/SpectrumAnalysis.h"

namespace {

// The divisor of the dB SPL conversion of the spectrum.
constexpr double SpectrumMicSensitivity = 2000.0;
// Scale of a normalized bin magnitude before its conversion: * 1.414, then * 1.5, then / 4295000.
constexpr double MagnitudeFactor1 = 1.414;
constexpr double MagnitudeFactor2 = 1.5;
constexpr double MagnitudeDivisor = 4295000.0;
constexpr double LevelOffset = 6.0;

// Butterflies of one stage are taken this many twiddle factors at a time, so that a run of
// neighbouring elements is finished in one visit rather than one element per visit.
constexpr int TwiddleRun = 8;

// 1 - cos(2 pi (k - 1) / n) for k from 0 to n - 1, for the n of the last window. A sample is
// multiplied by it and then divided by 2, so the products are those of the cosine taken in place.
const std::vector<double>& HannNumerators(int n) {
  static std::vector<double> numerators;
  if (static_cast<int>(numerators.size()) != n) {
    numerators.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) numerators[k] = 1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / n);
  }
  return numerators;
}

// X[top] := X[bottom] - X[top] * U; X[bottom] := X[bottom] + X[top] * U.
inline void Butterfly(double* re, double* im, int bottom, int top, double ur, double ui) {
  const double tr = re[top] * ur - im[top] * ui;
  const double ti = re[top] * ui + im[top] * ur;
  re[top] = re[bottom] - tr;
  im[top] = im[bottom] - ti;
  re[bottom] = re[bottom] + tr;
  im[bottom] = im[bottom] + ti;
}

// One stage: for each J from 1 to half, U_J the J-th value of U := U * W from U = 1, every
// butterfly (J + m * span, J + m * span + half). Within a stage the butterflies touch disjoint
// elements, so visiting them a run of J at a time, block after block, changes no result; U comes
// from the same recurrence in the same order.
void ButterflyStage(double* re, double* im, int n, int span) {
  const int half = span / 2;
  const double wr = std::cos(std::numbers::pi / half);
  const double wi = -std::sin(std::numbers::pi / half);
  double ur = 1.0;
  double ui = 0.0;
  for (int first = 0; first < half; first += TwiddleRun) {
    const int run = std::min(TwiddleRun, half - first);
    double runRe[TwiddleRun];
    double runIm[TwiddleRun];
    for (int c = 0; c < run; ++c) {
      runRe[c] = ur;
      runIm[c] = ui;
      const double nextRe = ur * wr - ui * wi;
      ui = ur * wi + ui * wr;
      ur = nextRe;
    }
    for (int block = first; block < n; block += span)
      for (int c = 0; c < run; ++c) Butterfly(re, im, block + c, block + c + half, runRe[c], runIm[c]);
  }
}

}  // namespace

double SpectrumToDbSpl(double x) {
  MicSensitivity = SpectrumMicSensitivity;
  return PressureToDbSpl(x);
}

void ApplyHannWindow(std::int16_t n, SignalArray& data) {
  if (n <= 0) return;
  const std::vector<double>& numerators = HannNumerators(n);
  for (int k = 0; k < n; ++k) data[k] = data[k] * numerators[k] / 2;
}

void BitReverseOrder(SignalArray& re, SignalArray& im, int n) {
  // Elements counted from 1, as the classic formulation counts them: element e is slot e - 1.
  int j = 1;
  for (int i = 1; i < n; ++i) {
    if (i < j) {
      std::swap(re[i - 1], re[j - 1]);
      std::swap(im[i - 1], im[j - 1]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

void ButterflyStages(SignalArray& re, SignalArray& im, int n) {
  const int stages = RoundToInt(std::log(n) / std::log(2.0));
  for (int s = 1; s <= stages; ++s) ButterflyStage(re.data(), im.data(), n, 1 << s);
  // n is a power of two, so multiplying by its reciprocal is exactly the division by n.
  const double reciprocal = 1.0 / n;
  for (int k = 0; k < n; ++k) {
    re[k] = re[k] * reciprocal;
    im[k] = im[k] * reciprocal;
  }
}

void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum) {
  std::fill_n(spectrum.begin(), TransformLength, 0.0);
  ApplyHannWindow(TransformLength, samples);
  BitReverseOrder(samples, spectrum, TransformLength);
  ButterflyStages(samples, spectrum, TransformLength);
  for (int k = 0; k < TransformLength; ++k)
    spectrum[k] = std::sqrt(samples[k] * samples[k] + spectrum[k] * spectrum[k]);
  for (int k = 0; k <= HighestBin; ++k)
    spectrum[k] =
        SpectrumToDbSpl(spectrum[k] * MagnitudeFactor1 * MagnitudeFactor2 / MagnitudeDivisor) +
        LevelOffset;
}

void ComputeLevelSpectrum() { ComputeLevelSpectrum(AnalysisData, Spectrum); }
