#include "simulator/Calibration.h"

#include <cmath>
#include <numbers>

#include "simulator/SimulatorControl.h"

namespace quorva_sim {
namespace {

// The analysis the bench is calibrated to, as the test module reads a recording: the words of
// one microphone minus their mean, times 2000; a Hann window of phase k - 1 over 8192 slots, of
// which the first 4095 hold samples; the forward transform divided by its length; a bin of
// magnitude m read as 20 log10(m * 1.414 * 1.5 / 4295000 / 2000 / 0.00002) + 6 dB SPL.
constexpr double AnalysisWordScale = 2000.0;
constexpr int AnalysisTransformLength = 8192;
constexpr double AnalysisMagnitudeFactor1 = 1.414;
constexpr double AnalysisMagnitudeFactor2 = 1.5;
constexpr double AnalysisMagnitudeDivisor = 4295000.0;
constexpr double AnalysisMicSensitivity = 2000.0;
constexpr double ReferencePressure = 0.00002;
constexpr double AnalysisLevelOffsetDb = 6.0;

double HannWindowSumOverFilledSlots(int filledSlots) {
  double sum = 0.0;
  for (int k = 0; k < filledSlots; ++k) {
    sum += (1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / AnalysisTransformLength)) / 2.0;
  }
  return sum;
}

double ComputeWordAmplitudeAtFullLevel() {
  // The bin magnitude that reads FullLevelDbSpl.
  const double magnitude = std::pow(10.0, (FullLevelDbSpl - AnalysisLevelOffsetDb) / 20.0) *
                           AnalysisMagnitudeDivisor * AnalysisMicSensitivity * ReferencePressure /
                           (AnalysisMagnitudeFactor1 * AnalysisMagnitudeFactor2);
  // A sine of amplitude a on its bin gives that bin a * scale / 2 * (window sum) / N.
  const double windowSum = HannWindowSumOverFilledSlots(DefaultPairsPerRecording);
  return magnitude * 2.0 * AnalysisTransformLength / (AnalysisWordScale * windowSum);
}

}  // namespace

double WordAmplitudeAtFullLevel() {
  static const double amplitude = ComputeWordAmplitudeAtFullLevel();
  return amplitude;
}

}  // namespace quorva_sim
