#include "measure/LevelCalibration.h"

#include <cstddef>

namespace measure {

double MicrophoneCalibration::Level(double frequencyHz, double levelDbSpl) const {
  double corrected = levelDbSpl;
  if (check) corrected += check->offsetDb.value();
  if (correctionDb) corrected += correctionDb(frequencyHz);
  return corrected;
}

void CorrectSpectrum(const MicrophoneCalibration& calibration, analysis::SignalArray& spectrum) {
  // An uncalibrated spectrum stays bit for bit as recorded.
  if (!calibration.Applies()) return;
  for (int bin = 0; bin <= analysis::HighestBin; ++bin) {
    double& level = spectrum[static_cast<std::size_t>(bin)];
    level = calibration.Level(bin * analysis::BinWidthHz, level);
  }
}

void CorrectSweep(const MicrophoneCalibration& calibration,
                  std::vector<analysis::SweepEntry>& entries) {
  if (!calibration.Applies()) return;
  for (analysis::SweepEntry& entry : entries) {
    if (!entry.Level) continue;
    const int bin = analysis::FrequencyBin(entry.Frequency, analysis::BinWidthHz);
    entry.Level = calibration.Level(bin * analysis::BinWidthHz, *entry.Level);
  }
}

}  // namespace measure
