/*
 * Finds a recording's peak in one pass; a NaN sample leaves the running peak unchanged.
 */
#include "analysis/TimeSignal.h"

#include <algorithm>
#include <cmath>

namespace analysis {

double TimeSignalPeak(const SignalArray& samples) {
  double peak = 0.0;
  for (int i = 1; i <= TimePeakSlots; ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

}  // namespace analysis
