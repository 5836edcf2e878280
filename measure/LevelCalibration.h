// What a measurement applies to one microphone's levels, and names in its outputs: the offset of
// the microphone's latest passing calibrator check and its correction curve, each when there is
// one. Only levels are corrected, never frequencies; a distortion, a ratio of levels of one
// spectrum, stays as it was under a check's offset.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Sweep.h"
#include "station/Results.h"
#include "station/calibration/LevelCorrection.h"

namespace measure {

struct MicrophoneCalibration {
  // The check whose offset is added, and the correction curve whose value at a level's frequency
  // is added, as the outputs name them.
  std::optional<station::CalibrationRecord> check;
  std::optional<station::CorrectionUse> correction;
  // The curve's correction in dB at a frequency in Hz, and its file's text; set exactly when
  // `correction` is.
  std::function<double(double)> correctionDb;
  std::optional<std::string> correctionText;

  bool Applies() const { return check.has_value() || correction.has_value(); }
  // The arithmetic of both, as the results store recomputes it.
  station::LevelCorrection Correction() const;
  // `levelDbSpl` measured at `frequencyHz`, corrected.
  double Level(double frequencyHz, double levelDbSpl) const;
};

// What a tone or sweep applies to the microphone it analyses. `stated`: its outputs name the
// calibration (a results store was read, or a correction given), "none" included; without a
// store and a correction they are as they always were.
struct MeasurementCalibration {
  bool stated = false;
  MicrophoneCalibration microphone;
};

// Bins 0 to HighestBin of `spectrum`, each corrected at its centre frequency.
void CorrectSpectrum(const MicrophoneCalibration& calibration, analysis::SignalArray& spectrum);

// Each level at the centre frequency of its bin, as the spectrum it was read from.
void CorrectSweep(const MicrophoneCalibration& calibration,
                  std::vector<analysis::SweepEntry>& entries);

}  // namespace measure
