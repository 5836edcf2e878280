// The windowed transform and level spectrum in the order in which the arithmetic was first
// written out: a cosine per window weight, each butterfly stage taken twiddle factor by twiddle
// factor across the whole array, a division per element. The program's faster order must give
// the same bits.
#pragma once

#include "analysis/Constants.h"

namespace analysis {

void LiteralHannWindow(int n, SignalArray& data);
void LiteralBitReverseOrder(SignalArray& re, SignalArray& im, int n);
void LiteralButterflyStages(SignalArray& re, SignalArray& im, int n);
// Window, transform, magnitudes and levels of slots 0 to 8191.
void LiteralLevelSpectrum(SignalArray& samples, SignalArray& spectrum);
// The same for slots 0 to n - 1, with levels of bins 0 to n / 2.
void LiteralLevelSpectrum(SignalArray& samples, SignalArray& spectrum, int n);

}  // namespace analysis
