/*
 * Builds the two sides of a log10 comparison over the same arguments: the analysis kernels' own
 * logarithm and libmvec's. One loop template serves both, instantiated in a separate function for
 * each instruction set. The processor's vector width picks the function at run time, and LoopSide
 * wraps it as a Side that writes into the caller's results.
 */
#include "bench/VectorLog10.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>

#include "analysis/LaneBatch.h"
#include "analysis/LaneLevels.h"
#include "analysis/VectorWidth.h"

using namespace analysis;

namespace {

constexpr int LowestExponent = -20;
constexpr int HighestExponent = 20;
constexpr std::uint64_t Seed = 1;

struct ReproducibleLog10 {
  template <typename V>
  LANES_INLINE static void Of(V& result, const V& x) {
    analysis::Log10Lanes(result, x);
  }
};

// The registers the kernel's levels take the logarithm of together.
template <typename Kernel>
using Batch = analysis::LaneBatch<typename Kernel::Lanes, Kernel::BatchParts>;

// Steps a whole register at a time with no scalar tail, so count must be a multiple of
// LanesOf<Lanes>: at 8 lanes, a count of 20 would read and write elements 16 to 23.
template <typename Lanes, typename Log10>
LANES_INLINE void LogarithmsOnLanes(const double* x, double* results, int count) {
  for (int k = 0; k < count; k += LanesOf<Lanes>) {
    Lanes v, log;
    LoadLanes(v, x + k);
    Log10::Of(log, v);
    StoreLanes(results + k, log);
  }
}

#if ANALYSIS_X86_KERNELS
// Each of these functions may run only on a processor with its instruction set, which is why they
// are reached through the width checks below.
ANALYSIS_AVX512_TARGET void ReproducibleAvx512(const double* x, double* results, int count) {
  LogarithmsOnLanes<Batch<analysis::Avx512Kernel>, ReproducibleLog10>(x, results, count);
}
ANALYSIS_AVX2_TARGET void ReproducibleAvx2(const double* x, double* results, int count) {
  LogarithmsOnLanes<Batch<analysis::Avx2Kernel>, ReproducibleLog10>(x, results, count);
}
ANALYSIS_AVX512_TARGET void LibmvecAvx512(const double* x, double* results, int count) {
  LogarithmsOnLanes<EightLanes, VectorLog10Avx512>(x, results, count);
}
ANALYSIS_AVX2_TARGET void LibmvecAvx2(const double* x, double* results, int count) {
  LogarithmsOnLanes<DoubleLanes, VectorLog10Avx2>(x, results, count);
}
#endif

void ReproducibleBaseline(const double* x, double* results, int count) {
  LogarithmsOnLanes<DoubleLanes, ReproducibleLog10>(x, results, count);
}

using Logarithms = void (*)(const double*, double*, int);

// The function pointer is copied but both vectors are held by reference, so they must outlive the
// Side. Results are written through a raw pointer and need at least as many elements as the
// arguments.
Side LoopSide(Logarithms logarithms, const std::vector<double>& arguments,
              std::vector<double>& results) {
  return {[] {},
          [logarithms, &arguments, &results] {
            logarithms(arguments.data(), results.data(), static_cast<int>(arguments.size()));
          }};
}

}  // namespace

bool HasVectorLog10() {
  return analysis::ProcessorRuns(analysis::VectorWidth::Avx2) ||
         analysis::ProcessorRuns(analysis::VectorWidth::Avx512);
}

std::vector<double> LogarithmArguments(int count) {
  std::mt19937_64 random(Seed);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(LowestExponent, HighestExponent);
  std::vector<double> arguments(static_cast<std::size_t>(count));
  // A mantissa in [1, 2) scaled by a power of two: 1.5 with exponent 3 gives 12. Values run from
  // 2^-20 to just under 2^21, all positive, so each logarithm is finite, and the fixed seed
  // repeats the same sequence on every call.
  for (double& x : arguments) x = std::ldexp(mantissa(random), exponent(random));
  return arguments;
}

Side ReproducibleLog10Side(const std::vector<double>& arguments, std::vector<double>& results) {
#if ANALYSIS_X86_KERNELS
  switch (analysis::WidestVectorWidth()) {
    case analysis::VectorWidth::Avx512:
      return LoopSide(ReproducibleAvx512, arguments, results);
    case analysis::VectorWidth::Avx2:
      return LoopSide(ReproducibleAvx2, arguments, results);
    // Narrower processors leave the switch for the baseline loop, which is also what builds
    // without the x86 kernels use.
    default:
      break;
  }
#endif
  return LoopSide(ReproducibleBaseline, arguments, results);
}

Side LibmvecLog10Side(const std::vector<double>& arguments, std::vector<double>& results) {
#if ANALYSIS_X86_KERNELS
  if (analysis::WidestVectorWidth() == analysis::VectorWidth::Avx512)
    return LoopSide(LibmvecAvx512, arguments, results);
  if (analysis::ProcessorRuns(analysis::VectorWidth::Avx2))
    return LoopSide(LibmvecAvx2, arguments, results);
#endif
  // Unlike the reproducible side there is no baseline to fall back on, so builds without the x86
  // kernels end here too.
  throw std::logic_error("this processor runs none of libmvec's vector log10");
}
