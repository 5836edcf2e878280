// The forward transform of the level spectrum. The level spectrum (WindowedLevels.h) is what the
// programs use; the transform and its two steps are open to the tests and benchmarks.
#pragma once

#include "analysis/Constants.h"
#include "analysis/VectorWidth.h"

namespace analysis {

// The forward transform of slots 0 to n - 1 of (re, im), in place, divided by n:
// X[k] = (1 / n) * sum of x[j] * e^(-2 pi i k j / n). n is a power of two from 1 to
// TransformLength; any other n throws std::invalid_argument. Slots from n on are left alone.
void Transform(SignalArray& re, SignalArray& im, int n);

// Throws std::invalid_argument unless n is a power of two from 1 to TransformLength.
void RequireTransformLength(int n);

// The transform's two steps, in this order: the same bits as Transform, in two visits of the
// data where Transform merges the first stages into the permutation.
void BitReverseOrder(SignalArray& re, SignalArray& im, int n);
void ButterflyStages(SignalArray& re, SignalArray& im, int n);

// The same on the kernels of one vector width, which give the same bits; the functions above use
// the widest this processor runs. A width it does not run (ProcessorRuns) throws
// std::invalid_argument.
void Transform(SignalArray& re, SignalArray& im, int n, VectorWidth width);
void BitReverseOrder(SignalArray& re, SignalArray& im, int n, VectorWidth width);
void ButterflyStages(SignalArray& re, SignalArray& im, int n, VectorWidth width);

}  // namespace analysis
