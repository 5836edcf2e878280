// The decimal logarithm on vectors: the analysis's reproducible Log10Lanes (analysis/LaneLevels.h)
// and glibc's vector log10 (libmvec), each on the widest lanes the processor runs, over the same
// array; libmvec's is also the logarithm of FFTW's window to levels.
#pragma once

#include <vector>

#include "analysis/LaneKernels.h"
#include "bench/Interleaving.h"

#if ANALYSIS_X86_KERNELS
// libmvec's log10 on eight and on four lanes, as GCC calls it for a vectorised loop.
extern "C" __m512d _ZGVeN8v_log10(__m512d x);
extern "C" __m256d _ZGVdN4v_log10(__m256d x);

struct VectorLog10Avx512 {
  ANALYSIS_AVX512_TARGET static void Of(analysis::EightLanes& result,
                                        const analysis::EightLanes& x) {
    result = _ZGVeN8v_log10(x);
  }
};
struct VectorLog10Avx2 {
  ANALYSIS_AVX2_TARGET static void Of(analysis::DoubleLanes& result,
                                      const analysis::DoubleLanes& x) {
    result = _ZGVdN4v_log10(x);
  }
};
#endif

// Whether this processor runs one of libmvec's vector log10 (AVX2 or AVX-512).
bool HasVectorLog10();

// Positive normal numbers of every binade from 2^-20 to 2^20, mantissas spread at random (a fixed
// seed): what the levels' logarithm takes, through the same lanes on either side.
std::vector<double> LogarithmArguments(int count);

// The logarithms of `arguments` into `results` (of the same size, a multiple of eight) on the
// widest lanes: the analysis's and libmvec's. Both must outlive the side.
Side ReproducibleLog10Side(const std::vector<double>& arguments, std::vector<double>& results);
Side LibmvecLog10Side(const std::vector<double>& arguments, std::vector<double>& results);
