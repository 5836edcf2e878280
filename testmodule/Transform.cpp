#include "testmodule/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Conversions.h"
#include "testmodule/DoubleLanes.h"
#include "testmodule/SpectrumAnalysis.h"

namespace {

// The divisor of the dB SPL conversion of the spectrum.
constexpr double SpectrumMicSensitivity = 2000.0;
// Scale of a normalized bin magnitude before its conversion: * 1.414, then * 1.5, then / 4295000.
constexpr double MagnitudeFactor1 = 1.414;
constexpr double MagnitudeFactor2 = 1.5;
constexpr double MagnitudeDivisor = 4295000.0;
constexpr double LevelOffset = 6.0;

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

// How the butterflies are visited. Stage s pairs elements `half` = 2^(s-1) apart, in blocks of
// 2 * half, with the J-th twiddle factor U_J of the stage for the J-th pair of every block. All
// butterflies of a stage touch disjoint elements, so any visiting order gives the same results as
// long as every butterfly gets the same U_J, which always comes from the one recurrence
// U := U * W, run in its own order from U = 1. The factors are taken a run of TwiddleRun at a
// time, and each run is applied to all blocks before the recurrence goes on: every element is
// then visited once per stage, a run of neighbours at a time, instead of once per factor.
constexpr int TwiddleRun = 8;

// Two stages are done in one visit of each group of four elements while the group lies within
// one way of the first-level cache (4 KiB, the distance at which addresses share a cache set):
// beyond that, the eight streams of a group in two page-aligned arrays would meet in one set.
constexpr int CacheWayBytes = 4096;
constexpr int LargestPairedHalf = CacheWayBytes / (4 * static_cast<int>(sizeof(double)));

// The twiddle recurrence of one stage: W = cos(pi / half) - i sin(pi / half), U from 1.
class TwiddleRecurrence {
 public:
  explicit TwiddleRecurrence(int half)
      : wr_(std::cos(std::numbers::pi / half)), wi_(-std::sin(std::numbers::pi / half)) {}

  // Writes the next `count` values of U and moves past them.
  void Take(int count, double* re, double* im) {
    for (int c = 0; c < count; ++c) {
      re[c] = ur_;
      im[c] = ui_;
      Skip(1);
    }
  }

  void Skip(int count) {
    for (int c = 0; c < count; ++c) {
      const double nextRe = ur_ * wr_ - ui_ * wi_;
      ui_ = ur_ * wi_ + ui_ * wr_;
      ur_ = nextRe;
    }
  }

 private:
  double wr_;
  double wi_;
  double ur_ = 1.0;
  double ui_ = 0.0;
};

// One element, or two neighbours, of an array.
template <typename V>
V Load(const double* p);
template <>
double Load<double>(const double* p) {
  return *p;
}
template <>
DoubleLanes Load<DoubleLanes>(const double* p) {
  return LoadLanes(p);
}
void Store(double* p, double x) { *p = x; }
void Store(double* p, DoubleLanes x) { StoreLanes(p, x); }
template <typename V>
constexpr int Width = sizeof(V) / sizeof(double);

// (a, b) := (a + b * u, a - b * u).
template <typename V>
void Butterfly(V& ar, V& ai, V& br, V& bi, V ur, V ui) {
  const V tr = br * ur - bi * ui;
  const V ti = br * ui + bi * ur;
  br = ar - tr;
  bi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
}

// One stage, Width<V> butterflies at a time.
template <typename V>
void RadixTwoStage(double* re, double* im, int n, int half) {
  const int run = std::min(TwiddleRun, half);
  TwiddleRecurrence twiddle(half);
  for (int j = 0; j < half; j += run) {
    double ur[TwiddleRun];
    double ui[TwiddleRun];
    twiddle.Take(run, ur, ui);
    for (int block = j; block < n; block += 2 * half) {
      for (int c = 0; c < run; c += Width<V>) {
        const int a = block + c;
        const int b = a + half;
        V ar = Load<V>(re + a), ai = Load<V>(im + a), br = Load<V>(re + b), bi = Load<V>(im + b);
        Butterfly(ar, ai, br, bi, Load<V>(ur + c), Load<V>(ui + c));
        Store(re + a, ar);
        Store(im + a, ai);
        Store(re + b, br);
        Store(im + b, bi);
      }
    }
  }
}

// The stage with `half` and the next one, in one visit of each group of the four elements
// a, b = a + half, c = a + 2 half, d = c + half: the first stage's butterflies (a, b) and (c, d)
// with its U_J, then the next stage's (a, c) with its U_J and (b, d) with its U_(J + half). The
// next stage's recurrence is therefore followed from two places, the second one half a stage
// ahead, reached by running the recurrence that far first.
template <typename V>
void PairOfStages(double* re, double* im, int n, int half) {
  const int run = std::min(TwiddleRun, half);
  TwiddleRecurrence first(half);
  TwiddleRecurrence second(2 * half);
  TwiddleRecurrence secondAhead = second;
  secondAhead.Skip(half);
  for (int j = 0; j < half; j += run) {
    double u1r[TwiddleRun], u1i[TwiddleRun];
    double u2r[TwiddleRun], u2i[TwiddleRun];
    double u3r[TwiddleRun], u3i[TwiddleRun];
    first.Take(run, u1r, u1i);
    second.Take(run, u2r, u2i);
    secondAhead.Take(run, u3r, u3i);
    for (int block = j; block < n; block += 4 * half) {
      for (int c = 0; c < run; c += Width<V>) {
        const int a = block + c;
        const int b = a + half;
        const int cc = b + half;
        const int d = cc + half;
        V ar = Load<V>(re + a), ai = Load<V>(im + a), br = Load<V>(re + b), bi = Load<V>(im + b);
        V cr = Load<V>(re + cc), ci = Load<V>(im + cc), dr = Load<V>(re + d), di = Load<V>(im + d);
        const V w1r = Load<V>(u1r + c), w1i = Load<V>(u1i + c);
        Butterfly(ar, ai, br, bi, w1r, w1i);
        Butterfly(cr, ci, dr, di, w1r, w1i);
        Butterfly(ar, ai, cr, ci, Load<V>(u2r + c), Load<V>(u2i + c));
        Butterfly(br, bi, dr, di, Load<V>(u3r + c), Load<V>(u3i + c));
        Store(re + a, ar);
        Store(im + a, ai);
        Store(re + b, br);
        Store(im + b, bi);
        Store(re + cc, cr);
        Store(im + cc, ci);
        Store(re + d, dr);
        Store(im + d, di);
      }
    }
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
      // All four loads before the stores: a load that follows a store to an address a multiple
      // of 4 KiB away, as the same slot of two page-aligned arrays is, waits for the store.
      const double reI = re[i - 1], reJ = re[j - 1], imI = im[i - 1], imJ = im[j - 1];
      re[i - 1] = reJ;
      re[j - 1] = reI;
      im[i - 1] = imJ;
      im[j - 1] = imI;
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
  int s = 1;
  for (; s < stages && (1 << (s - 1)) <= LargestPairedHalf; s += 2) {
    const int half = 1 << (s - 1);
    if (half == 1)
      PairOfStages<double>(re.data(), im.data(), n, half);
    else
      PairOfStages<DoubleLanes>(re.data(), im.data(), n, half);
  }
  for (; s <= stages; ++s) {
    const int half = 1 << (s - 1);
    if (half == 1)
      RadixTwoStage<double>(re.data(), im.data(), n, half);
    else
      RadixTwoStage<DoubleLanes>(re.data(), im.data(), n, half);
  }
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
