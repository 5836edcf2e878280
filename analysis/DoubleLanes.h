// Four neighbouring doubles worked on together, lane by lane. Each lane gets exactly the result
// of the scalar operation (vector instructions round every lane as the scalar ones do, and
// nothing is fused), so code written on lanes gives the same bits as the same code on doubles.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__GNUC__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analysis {

#if defined(__GNUC__)

// The compiler's own vector type: two SSE2 registers by default, one AVX register in code built
// for AVX2 or AVX-512 (LaneKernels.h).
using DoubleLanes = double __attribute__((vector_size(4 * sizeof(double))));
// Lanes of 64-bit integers beside them, for the bits of their doubles.
using LongLanes = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
// Eight doubles, one AVX-512 register, for the kernels built for it.
using EightLanes = double __attribute__((vector_size(8 * sizeof(double))));

// The integer lanes that a comparison of V's lanes gives: all bits set where it holds.
template <typename V>
using MaskOf = decltype(V{} < V{});

#if defined(__x86_64__) && defined(__ELF__)
// Builds the function for AVX-512, AVX2 and the baseline, chosen at load time by the processor.
#define WITH_WIDE_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define WITH_WIDE_VECTORS
#endif
// Helpers of a WITH_WIDE_VECTORS function must be inlined into it to be built for its target.
#define LANES_INLINE [[gnu::always_inline]] inline
// The same for a lambda, placed after its parameters: a lambda is not built for the target of the
// function it is written in unless it is inlined into it.
#define LAMBDA_INLINE __attribute__((always_inline))

// Lanes are passed by reference: a vector passed by value would depend on whether the caller
// was built for AVX. A splat is a shuffle of lane 0 into every lane, which the compiler makes one
// broadcast instruction of (from a list of eight equal lanes GCC 12 makes eight masked moves).
LANES_INLINE void SplatLanes(DoubleLanes& x, double value) {
  const DoubleLanes first{value};
  x = __builtin_shufflevector(first, first, 0, 0, 0, 0);
}
LANES_INLINE void SplatLanes(EightLanes& x, double value) {
  const EightLanes first{value};
  x = __builtin_shufflevector(first, first, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Whether any lane of integer lanes is negative. The halves are ORed onto each other on the
// vectors, so that only one lane is read out: a lane by lane reading costs more than the work it
// guards.
template <typename Longs>
LANES_INLINE bool AnyLaneNegative(const Longs& x) {
  constexpr unsigned Lanes = sizeof x / sizeof x[0];
  static_assert(Lanes == 4 || Lanes == 8);
  Longs any = x;
  if constexpr (Lanes == 8) {
    any |= __builtin_shufflevector(any, any, 4, 5, 6, 7, 0, 1, 2, 3);
    any |= __builtin_shufflevector(any, any, 2, 3, 0, 1, 6, 7, 4, 5);
    any |= __builtin_shufflevector(any, any, 1, 0, 3, 2, 5, 4, 7, 6);
  } else {
    any |= __builtin_shufflevector(any, any, 2, 3, 0, 1);
    any |= __builtin_shufflevector(any, any, 1, 0, 3, 2);
  }
  return any[0] < 0;
}

// Rows of as many lanes become columns: row r, lane c moves to row c, lane r.
LANES_INLINE void TransposeLanes(DoubleLanes (&r)[4]) {
  const DoubleLanes t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
  const DoubleLanes t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
  const DoubleLanes t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
  const DoubleLanes t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
// Pairs of rows interleaved lane by lane, then pairs of pairs, then halves.
LANES_INLINE void TransposeLanes(EightLanes (&r)[8]) {
  EightLanes t[8];
  for (int k = 0; k < 8; k += 2) {
    t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
  EightLanes u[8];
  for (int k = 0; k < 8; k += 4) {
    for (int c = 0; c < 2; ++c) {
      u[k + c] = __builtin_shufflevector(t[k + c], t[k + c + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[k + c + 2] = __builtin_shufflevector(t[k + c], t[k + c + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  }
  for (int c = 0; c < 4; ++c) {
    r[c] = __builtin_shufflevector(u[c], u[c + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[c + 4] = __builtin_shufflevector(u[c], u[c + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// The correctly rounded square root of each lane, by the baseline's instruction.
LANES_INLINE void SquareRootLanes(DoubleLanes& x) {
#if defined(__SSE2__)
  const __m128d low = _mm_sqrt_pd(__builtin_shufflevector(x, x, 0, 1));
  const __m128d high = _mm_sqrt_pd(__builtin_shufflevector(x, x, 2, 3));
  x = __builtin_shufflevector(low, high, 0, 1, 2, 3);
#else
  // Built with -fno-math-errno, the builtin is the instruction alone.
  x = DoubleLanes{__builtin_sqrt(x[0]), __builtin_sqrt(x[1]), __builtin_sqrt(x[2]),
                  __builtin_sqrt(x[3])};
#endif
}

#else

struct DoubleLanes {
  double lane[4];
};
inline DoubleLanes operator+(const DoubleLanes& a, const DoubleLanes& b) {
  return {
      {a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2], a.lane[3] + b.lane[3]}};
}
inline DoubleLanes operator-(const DoubleLanes& a, const DoubleLanes& b) {
  return {
      {a.lane[0] - b.lane[0], a.lane[1] - b.lane[1], a.lane[2] - b.lane[2], a.lane[3] - b.lane[3]}};
}
inline DoubleLanes operator*(const DoubleLanes& a, const DoubleLanes& b) {
  return {
      {a.lane[0] * b.lane[0], a.lane[1] * b.lane[1], a.lane[2] * b.lane[2], a.lane[3] * b.lane[3]}};
}
#define WITH_WIDE_VECTORS
#define LANES_INLINE inline
#define LAMBDA_INLINE

inline void SplatLanes(DoubleLanes& x, double value) { x = {{value, value, value, value}}; }

inline void SquareRootLanes(DoubleLanes& x) {
  for (double& lane : x.lane) lane = std::sqrt(lane);
}

inline void TransposeLanes(DoubleLanes (&r)[4]) {
  for (int row = 0; row < 4; ++row)
    for (int c = row + 1; c < 4; ++c) std::swap(r[row].lane[c], r[c].lane[row]);
}

#endif

// f(0), f(1), ..., f(N - 1), each index a constant, so that arrays of lanes indexed by it stay in
// the registers.
template <int N, typename F>
LANES_INLINE void Unrolled(const F& f) {
  const auto each = [&]<int... I>(std::integer_sequence<int, I...>) LAMBDA_INLINE {
    (f(std::integral_constant<int, I>{}), ...);
  };
  each(std::make_integer_sequence<int, N>{});
}

inline constexpr int LaneCount = sizeof(DoubleLanes) / sizeof(double);
// The lanes of V, a double being one.
template <typename V>
inline constexpr int LanesOf = sizeof(V) / sizeof(double);

template <typename V>
LANES_INLINE void LoadLanes(V& x, const double* p) {
  std::memcpy(&x, p, sizeof x);
}
template <typename V>
LANES_INLINE void StoreLanes(double* p, const V& x) {
  std::memcpy(p, &x, sizeof x);
}

}  // namespace analysis
