/*
 * Adds whichever parts of a correction are set to one level, or in place to a whole spectrum.
 */
#include "station/calibration/LevelCorrection.h"

#include <cstddef>

#include "analysis/Constants.h"

namespace station {

double LevelCorrection::Level(double frequencyHz, double levelDbSpl) const {
  double corrected = levelDbSpl;
  if (offsetDb) corrected += *offsetDb;
  if (correctionDb) corrected += correctionDb(frequencyHz);
  return corrected;
}

void CorrectSpectrumLevels(const LevelCorrection& correction, std::span<double> levels) {
  if (!correction.Applies()) return;
  for (std::size_t bin = 0; bin < levels.size(); ++bin) {
    // The index times the bin width is the bin's frequency, so bin 0 asks the curve at 0 Hz.
    levels[bin] = correction.Level(static_cast<int>(bin) * analysis::BinWidthHz, levels[bin]);
  }
}

}  // namespace station
