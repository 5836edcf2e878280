#include "analysis/VectorWidth.h"

#include "analysis/LaneKernels.h"

namespace analysis {

bool ProcessorRuns(VectorWidth width) {
  switch (width) {
    case VectorWidth::Portable:
      return true;
#if ANALYSIS_X86_KERNELS
    // The processor's flags and the system's saving of the wide registers, as the compiler's
    // run-time library reads them.
    case VectorWidth::Avx2:
      return __builtin_cpu_supports("avx2");
    case VectorWidth::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512dq");
#endif
    default:
      return false;
  }
}

VectorWidth WidestVectorWidth() {
  static const VectorWidth widest = [] {
    for (VectorWidth width : {VectorWidth::Avx512, VectorWidth::Avx2})
      if (ProcessorRuns(width)) return width;
    return VectorWidth::Portable;
  }();
  return widest;
}

}  // namespace analysis
