/*
 * Adds a microphone's calibration to measured levels: the check's offset and the curve are bundled
 * into one LevelCorrection, which both the spectrum and the sweep go through.
 */
#include "measure/LevelCalibration.h"

#include <cstddef>
#include <optional>
#include <span>

namespace measure {

station::LevelCorrection MicrophoneCalibration::Correction() const {
  // A passing check always has its offset.
  return {check ? std::optional<double>(check->offsetDb.value()) : std::nullopt, correctionDb};
}

double MicrophoneCalibration::Level(double frequencyHz, double levelDbSpl) const {
  return Correction().Level(frequencyHz, levelDbSpl);
}

void CorrectSpectrum(const MicrophoneCalibration& calibration, analysis::SignalArray& spectrum) {
  // HighestBin is itself corrected, hence the + 1.
  station::CorrectSpectrumLevels(
      calibration.Correction(),
      std::span<double>(spectrum.data(), static_cast<std::size_t>(analysis::HighestBin) + 1));
}

void CorrectSweep(const MicrophoneCalibration& calibration,
                  std::vector<analysis::SweepEntry>& entries) {
  if (!calibration.Applies()) return;
  for (analysis::SweepEntry& entry : entries) {
    // A step without a reading stays without one.
    if (!entry.Level) continue;
    // The step's own frequency may lie off the bin's centre, so it is taken to its bin and back
    // before the curve is read.
    const int bin = analysis::FrequencyBin(entry.Frequency, analysis::BinWidthHz);
    entry.Level = calibration.Level(bin * analysis::BinWidthHz, *entry.Level);
  }
}

}  // namespace measure
