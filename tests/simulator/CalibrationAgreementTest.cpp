// The simulator's calibration against the analysis it is calibrated to. The simulator must not
// include the analysis, so it keeps its own copy of the figures the test module reads a
// recording with; this test links both and checks each copy against its original, and that
// together they give the analysis's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/Constants.h"
#include "device/ToneCommands.h"
#include "quorvadll/WordScale.h"
#include "simulator/SimulatorControl.h"

namespace {

// The amplitude in words that a tone on a bin needs to read `level` dB SPL by the analysis's
// constants, as simulator/README.md derives it: the magnitude the level needs, then the words
// that give it through the scaling, the half-filled Hann window and the division by N.
double WordAmplitudeReading(double level) {
  using namespace analysis;
  const double magnitude = std::pow(10.0, (level - LevelOffset) / 20.0) * WordRangeInThousands *
                           SpectrumMicSensitivity * ReferencePressure /
                           (RootTwoToFourFigures * HannNoiseBandwidthBins);
  double windowSum = 0.0;
  for (int k = 0; k < quorva_sim::DefaultPairsPerRecording; ++k)
    windowSum += (1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / TransformLength)) / 2.0;
  return magnitude * 2.0 * TransformLength / (RecordedSampleScale * windowSum);
}

TEST(CalibrationAgreement, TheSimulatorsFullLevelWordsReadTheFullLevelByTheAnalysis) {
  const double expected = WordAmplitudeReading(quorva_dll::FullLevelDbSpl);
  EXPECT_NEAR(quorva_dll::WordAmplitudeAtFullLevel(), expected, expected * 1e-12);
}

TEST(CalibrationAgreement, TheSimulatorsCopiesOfTheAnalysisFiguresAreTheAnalysissOwn) {
  namespace copy = quorva_dll::analysis_figures;
  EXPECT_EQ(copy::RecordedSampleScale, analysis::RecordedSampleScale);
  EXPECT_EQ(copy::TransformLength, analysis::TransformLength);
  EXPECT_EQ(copy::RootTwoToFourFigures, analysis::RootTwoToFourFigures);
  EXPECT_EQ(copy::HannNoiseBandwidthBins, analysis::HannNoiseBandwidthBins);
  EXPECT_EQ(copy::WordRangeInThousands, analysis::WordRangeInThousands);
  EXPECT_EQ(copy::SpectrumMicSensitivity, analysis::SpectrumMicSensitivity);
  EXPECT_EQ(copy::ReferencePressure, analysis::ReferencePressure);
  EXPECT_EQ(copy::LevelOffset, analysis::LevelOffset);
}

TEST(CalibrationAgreement, RatesAndFullLevelsAreTheProgramsOwn) {
  EXPECT_EQ(quorva_dll::SampleRateHz, analysis::SampleRateHz);
  // The programs send FullLevelAmplitude for their full level; the simulator plays that
  // amplitude at its full level.
  EXPECT_EQ(quorva_dll::FullLevelAmplitude, device::FullLevelAmplitude);
  EXPECT_EQ(quorva_dll::FullLevelDbSpl, device::FullLevel);
  // A recording fills the first half of the transform, as the window sum above assumes.
  EXPECT_EQ(quorva_sim::DefaultPairsPerRecording, analysis::TransformLength / 2 - 1);
}

}  // namespace
