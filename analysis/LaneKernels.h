// What a kernel of each vector width (VectorWidth.h) is built of: its widest lanes, their square
// root, and the attribute that builds a function for its instructions. A kernel is a template on
// one of these, inlined whole into a function built for its width. The square roots built for a
// width are inlined only once the kernel is in such a function (the compiler refuses an
// instruction of a width into a function not built for it), so they are not forced inline. None
// enables fused multiply-add (-ffp-contract=off keeps the compiler from forming it in every one).
#pragma once

#include "analysis/DoubleLanes.h"

#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define ANALYSIS_X86_KERNELS 1
#include <immintrin.h>
#else
#define ANALYSIS_X86_KERNELS 0
#endif

namespace analysis {

// BatchParts: how many registers of Lanes the levels work on together (LaneBatch.h), as many as
// the registers hold the logarithm's chains of.
// StagesPerVisit: how many of the transform's stages one visit of the data does, as many as the
// registers hold (2^StagesPerVisit elements of two arrays).
struct PortableKernel {
  using Lanes = DoubleLanes;
  static constexpr int StagesPerVisit = 2;
  static constexpr int BatchParts = 1;
  LANES_INLINE static void SquareRoot(Lanes& x) { SquareRootLanes(x); }
};

#if ANALYSIS_X86_KERNELS

#define ANALYSIS_AVX2_TARGET __attribute__((target("avx2")))
#define ANALYSIS_AVX512_TARGET __attribute__((target("avx512f,avx512vl,avx512dq")))

struct Avx2Kernel {
  using Lanes = DoubleLanes;
  static constexpr int StagesPerVisit = 2;
  static constexpr int BatchParts = 2;
  ANALYSIS_AVX2_TARGET static inline void SquareRoot(Lanes& x) { x = _mm256_sqrt_pd(x); }
};

struct Avx512Kernel {
  using Lanes = EightLanes;
  static constexpr int StagesPerVisit = 3;
  static constexpr int BatchParts = 4;
  static constexpr __mmask8 AllEightLanes = 0xff;
  ANALYSIS_AVX512_TARGET static inline void SquareRoot(Lanes& x) {
    // Every lane selected from the roots; the unmasked form leaves its unused source undefined.
    x = _mm512_mask_sqrt_pd(x, AllEightLanes, x);
  }
};

#endif

}  // namespace analysis
