// The elementary functions the analysis takes its numbers from, built of the basic operations
// of IEEE 754 arithmetic alone (+, -, *, /, the square root and exact scalings by powers of two)
// and of integer arithmetic, so that every compiler and C library gives the same bits: the C
// libraries' own cos, sin, log10 and exp differ among themselves in the last bit. Each is within
// one unit in the last place of the true value.
#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace analysis {

// cos x and sin x for every finite x, within one unit in the last place; Sine keeps the sign of
// a zero. An infinity or a NaN gives NaN.
double Cosine(double x);
double Sine(double x);

// The natural and the decimal logarithm of a positive finite x; 0 and below give -infinity and
// NaN, as the C library's do.
double NaturalLog(double x);
double Log10(double x);

// e to the power x: 0 far below, +infinity far above the range of doubles.
double Exponential(double x);

// The correctly rounded square root, from the processor's instruction wherever there is one: a C
// library's sqrt need not round correctly (MinGW's, which its compiler calls in an unoptimised
// build, is one unit off about once in 4000 arguments).
inline double SquareRoot(double x) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128d v = _mm_set_sd(x);
  return _mm_cvtsd_f64(_mm_sqrt_sd(v, v));
#else
  return std::sqrt(x);
#endif
}

}  // namespace analysis
