#include "analysis/ReproducibleMath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "analysis/LogarithmSteps.h"

namespace analysis {
namespace {

// Horner's scheme over coefficients c[0] + c[1] z + c[2] z^2 + ...
template <int N>
double Polynomial(const double (&c)[N], double z) {
  double sum;
  logsteps::Polynomial(sum, c, z);
  return sum;
}

// pi / 2 as two parts of 33 bits and the rest, so that q times either of the first two is exact
// for a small whole q and the subtractions of the reduction lose next to nothing. Below
// SmallAngleLimit (q up to 652) this keeps the remainder to far better than a unit in its last
// place, the nearest multiples of pi / 2 included; beyond it the angle is reduced with the bits
// of 2 / pi in integer arithmetic.
constexpr double SmallAngleLimit = 0x1p10;
constexpr double HalfPi1 = 0x1.921fb544p+0;
constexpr double HalfPi2 = 0x1.0b4611a6p-34;
constexpr double HalfPi3 = 0x1.3198a2e037073p-69;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;

// The Taylor coefficients of (sin r - r) / r^3 and (cos r - 1 + r^2 / 2) / r^4 in z = r^2: for
// |r| up to pi / 4 the terms left out lie below 2^-70.
constexpr double SineCoefficients[] = {-1.0 / 6,
                                       1.0 / 120,
                                       -1.0 / 5040,
                                       1.0 / 362880,
                                       -1.0 / 39916800,
                                       1.0 / 6227020800,
                                       -1.0 / 1307674368000,
                                       1.0 / 355687428096000,
                                       -1.0 / 121645100408832000.0};
constexpr double CosineCoefficients[] = {1.0 / 24,
                                         -1.0 / 720,
                                         1.0 / 40320,
                                         -1.0 / 3628800,
                                         1.0 / 479001600,
                                         -1.0 / 87178291200,
                                         1.0 / 20922789888000,
                                         -1.0 / 6402373705728000,
                                         1.0 / 2432902008176640000.0};

// sin and cos of r = head + tail, where the tail is below half a unit in the last place of the
// head: sin r = head + tail cos head + ..., cos r = cos head - tail sin head + ...
double SineOfReduced(double head, double tail) {
  const double z = head * head;
  return head + (tail + (head * z * Polynomial(SineCoefficients, z) - 0.5 * z * tail));
}

// The first subtraction, 1 - head^2 / 2, is done so that its rounding error is kept.
double CosineOfReduced(double head, double tail) {
  const double z = head * head;
  const double half = 0.5 * z;
  const double w = 1.0 - half;
  return w + (((1.0 - w) - half) + (z * z * Polynomial(CosineCoefficients, z) - head * tail));
}

// x = q pi / 2 + head + tail with |head| about pi / 4 at most; head + tail carries the remainder
// to about twice a double's precision.
struct Reduced {
  int quadrant;  // q mod 4
  double head;
  double tail;
};

Reduced ReduceByHalfPi(double x) {
  const double q = std::nearbyint(x * TwoOverPi);
  const double t = x - q * HalfPi1;  // exact: both products and this difference
  const double second = q * HalfPi2;
  const double r = t - second;
  // What is still to subtract: the third part, less the rounding error of r.
  const double rest = q * HalfPi3 - ((t - r) - second);
  const double head = r - rest;
  const double tail = (r - head) - rest;
  const int whole = static_cast<int>(q);
  return {((whole % 4) + 4) % 4, head, tail};
}

// The bits of 2 / pi after the point, 32 to a word, the highest bit of the first word worth
// 2^-1: as far as the window of a reduction of the largest double reaches.
constexpr std::uint32_t TwoOverPiBits[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20};
constexpr int BitsPerWord = 32;

// A finite x > 0 is m 2^e with a whole m of SignificandBits bits.
constexpr int SignificandBits = std::numeric_limits<double>::digits;
constexpr int ExponentBias = std::numeric_limits<double>::max_exponent - 1;
constexpr int LargestExponent = std::numeric_limits<double>::max_exponent - SignificandBits;

// x 2 / pi is taken modulo 4 (the quadrant and the fraction of the next quarter turn) from the
// WindowBits bits of 2 / pi that start at bit e - 1: the bits before it make multiples of 4 of
// m 2^e; those after the window add less than 2^(SignificandBits + 2 - WindowBits), 2^-201 of a
// quarter turn, while no double lies closer to a multiple of pi / 2 than about 2^-62 of one.
constexpr int WindowBits = 256;
constexpr int WindowWords = WindowBits / BitsPerWord;
static_assert(LargestExponent - 1 + WindowBits - 1 <= BitsPerWord * std::size(TwoOverPiBits),
              "the window of the largest double lies within the bits of 2 / pi");

// A whole number in ProductWords words, the least significant first: m times the window.
constexpr int ProductWords = WindowWords + 2;
using WideNumber = std::array<std::uint32_t, ProductWords>;

bool BitOf(const WideNumber& n, int bit) {
  return (n[static_cast<std::size_t>(bit / BitsPerWord)] >> (bit % BitsPerWord)) & 1u;
}

// Bits `top` down to top - count + 1 of n as a whole number; count is 64 at most.
std::uint64_t BitsOf(const WideNumber& n, int top, int count) {
  std::uint64_t bits = 0;
  for (int bit = top; bit > top - count; --bit) bits = (bits << 1) | (BitOf(n, bit) ? 1u : 0u);
  return bits;
}

bool TwoOverPiBit(int position) {  // the bit worth 2^-position, from 1 on
  const int index = position - 1;
  return (TwoOverPiBits[index / BitsPerWord] >> (BitsPerWord - 1 - index % BitsPerWord)) & 1u;
}

// a b as an exact sum of two doubles (Dekker's product, which needs no fused multiply-add).
struct DoubleDouble {
  double head;
  double tail;
};
constexpr double VeltkampSplitter = 0x1p27 + 1;
DoubleDouble ExactProduct(double a, double b) {
  const double ca = VeltkampSplitter * a;
  const double aHigh = ca - (ca - a);
  const double aLow = a - aHigh;
  const double cb = VeltkampSplitter * b;
  const double bHigh = cb - (cb - b);
  const double bLow = b - bHigh;
  const double product = a * b;
  const double error = ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
  return {product, error};
}

// pi / 2 as the nearest double and the rest.
constexpr double HalfPiHigh = 0x1.921fb54442d18p+0;
constexpr double HalfPiLow = 0x1.1a62633145c07p-54;

// The reduction of a finite x with |x| >= SmallAngleLimit (Payne and Hanek's).
Reduced ReduceLargeByHalfPi(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(std::fabs(x));
  constexpr int FractionBits = SignificandBits - 1;
  const std::uint64_t m =
      (bits & ((std::uint64_t{1} << FractionBits) - 1)) | (std::uint64_t{1} << FractionBits);
  const int e = static_cast<int>(bits >> FractionBits) - ExponentBias - FractionBits;

  // The window as a whole number: bit j is the bit of 2 / pi worth 2^-(first + WindowBits - 1 - j).
  const int first = std::max(1, e - 1);
  WideNumber window{};
  for (int j = 0; j < WindowBits; ++j) {
    if (TwoOverPiBit(first + WindowBits - 1 - j))
      window[static_cast<std::size_t>(j / BitsPerWord)] |= 1u << (j % BitsPerWord);
  }
  WideNumber product{};
  const std::uint32_t mWords[] = {static_cast<std::uint32_t>(m),
                                  static_cast<std::uint32_t>(m >> BitsPerWord)};
  for (std::size_t i = 0; i < std::size(mWords); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t k = 0; k < WindowWords; ++k) {
      const std::uint64_t sum =
          std::uint64_t{product[i + k]} + std::uint64_t{mWords[i]} * window[k] + carry;
      product[i + k] = static_cast<std::uint32_t>(sum);
      carry = sum >> BitsPerWord;
    }
    product[i + WindowWords] = static_cast<std::uint32_t>(carry);
  }

  // product 2^-point is x 2 / pi modulo 4 (and multiples of 4).
  const int point = first + WindowBits - 1 - e;
  int quadrant = (BitOf(product, point + 1) ? 2 : 0) + (BitOf(product, point) ? 1 : 0);
  WideNumber fraction = product;
  for (int bit = point; bit < BitsPerWord * ProductWords; ++bit)
    fraction[static_cast<std::size_t>(bit / BitsPerWord)] &= ~(1u << (bit % BitsPerWord));
  // The nearest quarter turn: a fraction of a half or more is taken from the next one.
  const bool fromNext = BitOf(fraction, point - 1);
  if (fromNext) {
    quadrant = (quadrant + 1) % 4;
    std::uint64_t borrow = 0;  // 2^point - fraction, in two's complement
    for (std::uint32_t& word : fraction) {
      const std::uint64_t difference = std::uint64_t{0} - word - borrow;
      word = static_cast<std::uint32_t>(difference);
      borrow = (difference >> BitsPerWord) & 1u;
    }
    for (int bit = point; bit < BitsPerWord * ProductWords; ++bit)
      fraction[static_cast<std::size_t>(bit / BitsPerWord)] &= ~(1u << (bit % BitsPerWord));
  }
  // Never 0, 2 / pi being irrational; its highest bit lies less than 64 below the point.
  int top = point - 1;
  while (!BitOf(fraction, top)) --top;
  // The fraction to 2 SignificandBits bits, as two doubles, then times pi / 2.
  const double high = std::ldexp(static_cast<double>(BitsOf(fraction, top, SignificandBits)),
                                 top - FractionBits - point);
  const double low =
      std::ldexp(static_cast<double>(BitsOf(fraction, top - SignificandBits, SignificandBits)),
                 top - FractionBits - SignificandBits - point);
  const DoubleDouble main = ExactProduct(high, HalfPiHigh);
  const double rest = main.tail + (high * HalfPiLow + low * HalfPiHigh);
  double head = main.head + rest;
  double tail = (main.head - head) + rest;
  if (fromNext) {
    head = -head;
    tail = -tail;
  }
  if (x < 0.0) return {(4 - quadrant) % 4, -head, -tail};
  return {quadrant, head, tail};
}

Reduced Reduce(double x) {
  return std::fabs(x) < SmallAngleLimit ? ReduceByHalfPi(x) : ReduceLargeByHalfPi(x);
}

// x = 2^e (1 + f) with 1 + f in [sqrt(1/2), sqrt(2)), and ln(1 + f).
struct LogParts {
  int e;
  logsteps::LogOfReduced<double> log;
};

LogParts SplitLog(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // m in [1/2, 1)
  if (m < logsteps::SqrtHalf) {
    m *= 2;
    --e;
  }
  LogParts parts{e, {}};
  logsteps::LogOnePlus(parts.log, m - 1.0);
  return parts;
}

// ln 2 as a head with trailing zeros and a tail.
constexpr double Ln2Hi = 0x1.62e42feep-1;
constexpr double Ln2Lo = 0x1.a39ef35793c76p-33;
constexpr double InverseLn2 = 0x1.71547652b82fep+0;

// The Taylor coefficients of (e^r - 1 - r) / r^2: for |r| up to ln 2 / 2 the terms left out lie
// below 2^-60.
constexpr double ExponentialCoefficients[] = {
    1.0 / 2,         1.0 / 6,          1.0 / 24,         1.0 / 120,     1.0 / 720,
    1.0 / 5040,      1.0 / 40320,      1.0 / 362880,     1.0 / 3628800, 1.0 / 39916800,
    1.0 / 479001600, 1.0 / 6227020800, 1.0 / 87178291200};

// Beyond these e^x is not a finite double or not above zero.
constexpr double ExponentialOverflow = 709.8;
constexpr double ExponentialUnderflow = -745.2;

bool IsSpecialLogArgument(double x) { return !(x > 0.0) || std::isinf(x); }

double SpecialLog(double x) {
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (x < 0.0 || std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
  return x;  // +infinity
}

}  // namespace

double Cosine(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  const Reduced reduced = Reduce(x);
  switch (reduced.quadrant) {
    case 0:
      return CosineOfReduced(reduced.head, reduced.tail);
    case 1:
      return -SineOfReduced(reduced.head, reduced.tail);
    case 2:
      return -CosineOfReduced(reduced.head, reduced.tail);
    default:
      return SineOfReduced(reduced.head, reduced.tail);
  }
}

double Sine(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return x;  // -0 as -0
  const Reduced reduced = Reduce(x);
  switch (reduced.quadrant) {
    case 0:
      return SineOfReduced(reduced.head, reduced.tail);
    case 1:
      return CosineOfReduced(reduced.head, reduced.tail);
    case 2:
      return -SineOfReduced(reduced.head, reduced.tail);
    default:
      return -CosineOfReduced(reduced.head, reduced.tail);
  }
}

double NaturalLog(double x) {
  if (IsSpecialLogArgument(x)) return SpecialLog(x);
  const LogParts p = SplitLog(x);
  return p.e * Ln2Hi + ((p.e * Ln2Lo + p.log.lo) + p.log.hi);
}

double Log10(double x) {
  if (IsSpecialLogArgument(x)) return SpecialLog(x);
  const LogParts p = SplitLog(x);
  double result;
  logsteps::Log10OfParts(result, static_cast<double>(p.e), p.log);
  return result;
}

double Exponential(double x) {
  if (std::isnan(x)) return x;
  if (x > ExponentialOverflow) return std::numeric_limits<double>::infinity();
  if (x < ExponentialUnderflow) return 0.0;
  // x = k ln 2 + r, |r| <= ln 2 / 2; k Ln2Hi is exact for the k that occur.
  const double k = std::nearbyint(x * InverseLn2);
  const double r = (x - k * Ln2Hi) - k * Ln2Lo;
  const double expm1 = r + r * r * Polynomial(ExponentialCoefficients, r);
  return std::ldexp(1.0 + expm1, static_cast<int>(k));
}

}  // namespace analysis
