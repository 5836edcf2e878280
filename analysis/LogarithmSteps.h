// The steps of the reproducible logarithms (ReproducibleMath.h) that work alike on a double and
// on lanes of doubles (DoubleLanes.h): the same operations in the same order on either, so that
// each lane gets the bits of the scalar function.
#pragma once

#include <bit>
#include <cstdint>

#include "analysis/DoubleLanes.h"

namespace analysis::logsteps {

// Results go out by reference, as lanes do (DoubleLanes.h).

// Horner's scheme over coefficients c[0] + c[1] z + c[2] z^2 + ...
template <typename V, int N>
LANES_INLINE void Polynomial(V& sum, const double (&c)[N], const V& z) {
  static_assert(N >= 2);
  sum = c[N - 2] + z * c[N - 1];
  // Unrolled, so that each coefficient is a constant of its own.
  Unrolled<N - 2>([&](auto k) LAMBDA_INLINE { sum = c[N - 3 - k] + z * sum; });
}

// The Taylor coefficients of (ln(1 + f) - 2 s) / s^3 in z = s^2, s = f / (2 + f), beyond 2 s:
// 2/3, 2/5, ...; with |s| below 0.172 the terms left out lie below 2^-60 of the whole.
inline constexpr double LogCoefficients[] = {2.0 / 3,  2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11,
                                             2.0 / 13, 2.0 / 15, 2.0 / 17, 2.0 / 19, 2.0 / 21};
// The reduced argument 1 + f lies in [SqrtHalf, 2 SqrtHalf).
inline constexpr double SqrtHalf = 0x1.6a09e667f3bcdp-1;

// log10 2 and 1 / ln 10 as a head with trailing zeros and a tail.
inline constexpr double Log10Of2Hi = 0x1.34413509f6p-2;
inline constexpr double Log10Of2Lo = 0x1.9fef311f12b36p-42;
inline constexpr double InverseLn10Hi = 0x1.bcb7b152p-2;
inline constexpr double InverseLn10Lo = 0x1.b9438ca9aadd5p-36;

inline constexpr std::uint64_t HighWordMask = 0xffffffff00000000u;

LANES_INLINE void ClearLowWord(double& x) {
  x = std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & HighWordMask);
}
#if defined(__GNUC__)
template <typename V>
LANES_INLINE void ClearLowWord(V& x) {
  x = reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(x) & static_cast<std::int64_t>(HighWordMask));
}
#endif

// ln(1 + f) as hi + lo, where hi has its low 32 bits cleared so that products of it with the
// constants stay exact enough.
template <typename V>
struct LogOfReduced {
  V hi;
  V lo;
};

template <typename V>
LANES_INLINE void LogOnePlus(LogOfReduced<V>& log, const V& f) {
  const V s = f / (2.0 + f);
  const V z = s * s;
  V sum;
  Polynomial(sum, LogCoefficients, z);
  const V r = z * sum;
  // ln(1 + f) = f - f^2 / 2 + s (f^2 / 2 + r).
  const V halfSquare = 0.5 * f * f;
  V hi = f - halfSquare;
  ClearLowWord(hi);
  log.hi = hi;
  log.lo = (f - hi) - halfSquare + s * (halfSquare + r);
}

// log10 of 2^e (1 + f), from e and ln(1 + f).
template <typename V>
LANES_INLINE void Log10OfParts(V& result, const V& e, const LogOfReduced<V>& log) {
  const V head = e * Log10Of2Hi;
  const V hiPart = log.hi * InverseLn10Hi;
  V lo = e * Log10Of2Lo + (log.lo + log.hi) * InverseLn10Lo + log.lo * InverseLn10Hi;
  const V sum = head + hiPart;
  lo += (head - sum) + hiPart;
  result = sum + lo;
}

}  // namespace analysis::logsteps
