// The arithmetic of a calibrated level, one copy for the measurement that applies it and the
// results store that recomputes a spectrum it keeps: the calibrator check's offset added to the
// level measured, then the correction curve's value at the level's frequency. Only levels are
// corrected, never frequencies.
#pragma once

#include <functional>
#include <optional>
#include <span>

namespace station {

struct LevelCorrection {
  std::optional<double> offsetDb;
  // The curve's correction in dB at a frequency in Hz; empty: none.
  std::function<double(double)> correctionDb;

  bool Applies() const { return offsetDb.has_value() || static_cast<bool>(correctionDb); }
  // `levelDbSpl` measured at `frequencyHz`, corrected.
  double Level(double frequencyHz, double levelDbSpl) const;
};

// A spectrum's levels from bin 0 on, each corrected at its bin's centre frequency; an
// uncorrected spectrum stays bit for bit as it was.
void CorrectSpectrumLevels(const LevelCorrection& correction, std::span<double> levels);

}  // namespace station
