#include "quorvadll/WordScale.h"

#include <cmath>
#include <numbers>

#include "quorvadll/Program.h"

namespace quorva_dll {
namespace {

using namespace analysis_figures;

double HannWindowSumOverFilledSlots(int filledSlots) {
  double sum = 0.0;
  for (int k = 0; k < filledSlots; ++k) {
    sum += (1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / TransformLength)) / 2.0;
  }
  return sum;
}

double ComputeWordAmplitudeAtFullLevel() {
  // The bin magnitude that reads FullLevelDbSpl.
  const double magnitude = std::pow(10.0, (FullLevelDbSpl - LevelOffset) / 20.0) *
                           WordRangeInThousands * SpectrumMicSensitivity * ReferencePressure /
                           (RootTwoToFourFigures * HannNoiseBandwidthBins);
  // A sine of amplitude a on its bin gives that bin a * scale / 2 * (window sum) / N.
  const double windowSum = HannWindowSumOverFilledSlots(DefaultPairsPerRecording);
  return magnitude * 2.0 * TransformLength / (RecordedSampleScale * windowSum);
}

}  // namespace

double WordAmplitudeAtFullLevel() {
  static const double amplitude = ComputeWordAmplitudeAtFullLevel();
  return amplitude;
}

}  // namespace quorva_dll
