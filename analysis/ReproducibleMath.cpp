#include "analysis/ReproducibleMath.h"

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
// for a small whole q and the subtractions of the reduction lose next to nothing.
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
  const auto whole = static_cast<long long>(q);
  return {static_cast<int>(((whole % 4) + 4) % 4), head, tail};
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
  const Reduced reduced = ReduceByHalfPi(x);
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
  const Reduced reduced = ReduceByHalfPi(x);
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
