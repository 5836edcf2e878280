// The Hann-windowed transform of one recording and its level spectrum in dB SPL.
#pragma once

#include <cstdint>

#include "analysis/Constants.h"
#include "analysis/VectorWidth.h"

namespace analysis {

// Weights slots 0 to n - 1 in place with the Hann window of phase k - 1: slot 1 gets weight 0,
// slot n / 2 + 1 weight 1. An n of 0 or less does nothing; an n beyond the array throws
// std::out_of_range.
void ApplyHannWindow(std::int16_t n, SignalArray& data);

// Windows slots 0 to TransformLength - 1 of `samples`, transforms them in place with `spectrum`
// as the imaginary part, and leaves in `spectrum` the level in dB SPL of bins 0 to HighestBin
// and the linear magnitude of bins HighestBin + 1 to TransformLength - 1; `samples` keeps the
// real parts. Slots from TransformLength on are neither read nor written.
void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum);

// The same for a transform of length n (Transform.h), with levels for bins 0 to n / 2 and slots
// from n on left alone; ComputeLevelSpectrum above is the length TransformLength. Any other n
// throws std::invalid_argument, with nothing changed.
void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum, int n);

// The same on the kernels of one vector width, which give the same bits; the functions above use
// the widest this processor runs. A width it does not run (ProcessorRuns) throws
// std::invalid_argument, with nothing changed.
void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum, int n, VectorWidth width);

}  // namespace analysis
