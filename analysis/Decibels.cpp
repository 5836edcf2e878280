/*
 * Converts pressures and bin magnitudes to dB SPL through one floored logarithm, and raises powers
 * to undo it.
 */
#include "analysis/Decibels.h"

#include "analysis/Constants.h"
#include "analysis/ReproducibleMath.h"

namespace analysis {

double PressureToDbSpl(double x, double sensitivity) {
  const double r = x / sensitivity / ReferencePressure;
  // Keeps zero and negative ratios from the logarithm; the level drops from -60 at ratio 0.001
  // straight to -100 below it.
  if (r < FloorRatio) return FloorLevel;
  return AmplitudeDecibels * Log10(r);
}

double SpectrumToDbSpl(double x) { return PressureToDbSpl(x, SpectrumMicSensitivity); }

double BinMagnitudeToDbSpl(double magnitude) {
  return SpectrumToDbSpl(magnitude * RootTwoToFourFigures * HannNoiseBandwidthBins /
                         WordRangeInThousands) +
         LevelOffset;
}

// Needs a positive base, since its logarithm is taken.
double PowerOf(double base, double exponent) { return Exponential(exponent * NaturalLog(base)); }

}  // namespace analysis
