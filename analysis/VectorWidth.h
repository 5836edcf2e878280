// The vector widths the analysis's kernels are built for, and which of them this processor runs.
// Every width gives the same bits: each does the same IEEE operations lane by lane, none fused.
#pragma once

#include <vector>

namespace analysis {

enum class VectorWidth {
  Portable,  // plain doubles or the baseline's vectors (SSE2 on x86-64)
  Avx2,      // four doubles to a register
  Avx512,    // eight doubles to a register
};

// Whether this build has kernels of `width` and this processor runs them.
bool ProcessorRuns(VectorWidth width);

// The widest width ProcessorRuns, the one the analysis uses; chosen once.
VectorWidth WidestVectorWidth();

}  // namespace analysis
