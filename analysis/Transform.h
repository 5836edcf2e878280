// The forward transform of the level spectrum, in its two steps. The level spectrum
// (WindowedLevels.h) is what the programs use; the steps are open to the tests and benchmarks.
#pragma once

#include "analysis/Constants.h"

namespace analysis {

// The two steps, in this order, of the forward transform of slots 0 to n - 1 of (re, im),
// divided by n: X[k] = (1 / n) * sum of x[j] * e^(-2 pi i k j / n). n is a power of two from 1 to
// TransformLength; any other n throws std::invalid_argument.
void BitReverseOrder(SignalArray& re, SignalArray& im, int n);
void ButterflyStages(SignalArray& re, SignalArray& im, int n);

}  // namespace analysis
