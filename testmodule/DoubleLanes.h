// Two neighbouring doubles worked on together, lane by lane. Each lane gets exactly the result of
// the scalar operation (the vector instructions round every lane as the scalar ones do, and
// nothing is fused), so code written on lanes gives the same bits as the same code on doubles.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>

struct DoubleLanes {
  __m128d v;
};

inline DoubleLanes LoadLanes(const double* p) { return {_mm_loadu_pd(p)}; }
inline void StoreLanes(double* p, DoubleLanes x) { _mm_storeu_pd(p, x.v); }
inline DoubleLanes operator+(DoubleLanes a, DoubleLanes b) { return {_mm_add_pd(a.v, b.v)}; }
inline DoubleLanes operator-(DoubleLanes a, DoubleLanes b) { return {_mm_sub_pd(a.v, b.v)}; }
inline DoubleLanes operator*(DoubleLanes a, DoubleLanes b) { return {_mm_mul_pd(a.v, b.v)}; }

#else

struct DoubleLanes {
  double low;
  double high;
};

inline DoubleLanes LoadLanes(const double* p) { return {p[0], p[1]}; }
inline void StoreLanes(double* p, DoubleLanes x) {
  p[0] = x.low;
  p[1] = x.high;
}
inline DoubleLanes operator+(DoubleLanes a, DoubleLanes b) { return {a.low + b.low, a.high + b.high}; }
inline DoubleLanes operator-(DoubleLanes a, DoubleLanes b) { return {a.low - b.low, a.high - b.high}; }
inline DoubleLanes operator*(DoubleLanes a, DoubleLanes b) { return {a.low * b.low, a.high * b.high}; }

#endif
