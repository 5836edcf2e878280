/*
 * Computes a dB level spectrum in place, one double at a time, on two arrays holding the real and
 * imaginary parts. Samples are windowed, bit-reversed, combined in butterfly stages, then turned
 * into levels; each step needs the one before. Nothing here checks n, which must be a power of two
 * that fits the arrays.
 */
#include "analysis/literal/LiteralTransform.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "analysis/ReproducibleMath.h"

namespace analysis {

void LiteralHannWindow(int n, SignalArray& data) {
  for (int k = 0; k < n; ++k)
    data[k] = data[k] * (1 - Cosine(2 * std::numbers::pi * (k - 1) / n)) / 2;
}

// Elements e = 1 to n stand in slots e - 1.
void LiteralBitReverseOrder(SignalArray& re, SignalArray& im, int n) {
  // j - 1 is i - 1 with its bits reversed: for n = 8, j runs 1, 5, 3, 7, 2, 6, 4.
  int j = 1;
  // At i = n, j would be n and the inner loop would reach k = 0 and never end.
  for (int i = 1; i <= n - 1; ++i) {
    // Swaps each pair once, not back again.
    if (i < j) {
      std::swap(re[i - 1], re[j - 1]);
      std::swap(im[i - 1], im[j - 1]);
    }
    int k = n / 2;
    while (k < j) {
      j = j - k;
      k = k / 2;
    }
    j = j + k;
  }
}

void LiteralButterflyStages(SignalArray& re, SignalArray& im, int n) {
  // Rounded because the quotient of logarithms can fall just below the whole number.
  const int stages = static_cast<int>(std::nearbyint(std::log(n) / std::log(2.0)));
  for (int s = 1; s <= stages; ++s) {
    const int le = 1 << s;
    const int le2 = le / 2;
    double ur = 1.0;
    double ui = 0.0;
    const double wr = Cosine(std::numbers::pi / le2);
    const double wi = -Sine(std::numbers::pi / le2);
    for (int j = 1; j <= le2; ++j) {
      for (int i = j; i < n; i += le) {
        const int ip = i + le2;
        const double tr = re[ip - 1] * ur - im[ip - 1] * ui;
        const double ti = re[ip - 1] * ui + im[ip - 1] * ur;
        // The lower slot is written first, while slot i - 1 still holds its old value.
        re[ip - 1] = re[i - 1] - tr;
        im[ip - 1] = im[i - 1] - ti;
        re[i - 1] = re[i - 1] + tr;
        im[i - 1] = im[i - 1] + ti;
      }
      // Both products below need the old ur.
      const double oldUr = ur;
      ur = oldUr * wr - ui * wi;
      ui = oldUr * wi + ui * wr;
    }
  }
  for (int e = 1; e <= n; ++e) {
    re[e - 1] = re[e - 1] / n;
    im[e - 1] = im[e - 1] / n;
  }
}

void LiteralLevelSpectrum(SignalArray& samples, SignalArray& spectrum) {
  LiteralLevelSpectrum(samples, spectrum, TransformLength);
}

void LiteralLevelSpectrum(SignalArray& samples, SignalArray& spectrum, int n) {
  for (int k = 0; k < n; ++k) spectrum[k] = 0;
  LiteralHannWindow(n, samples);
  LiteralBitReverseOrder(samples, spectrum, n);
  LiteralButterflyStages(samples, spectrum, n);
  for (int k = 0; k < n; ++k)
    spectrum[k] = SquareRoot(samples[k] * samples[k] + spectrum[k] * spectrum[k]);
  // Bins above n / 2 keep their linear magnitude.
  for (int k = 0; k <= n / 2; ++k) {
    const double x =
        spectrum[k] * RootTwoToFourFigures * HannNoiseBandwidthBins / WordRangeInThousands;
    const double r = x / SpectrumMicSensitivity / ReferencePressure;
    spectrum[k] = (r < FloorRatio ? FloorLevel : 20 * Log10(r)) + LevelOffset;
  }
}

}  // namespace analysis
