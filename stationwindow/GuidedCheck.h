// The calibrator check the station leads the operator through: the same recordings, judgement
// and record as `quorva-measure calibrate` (measure/CalibrateCommand.h), kept in the station's
// store, on the thread that calls it.
#pragma once

#include <optional>
#include <string>

#include "station/calibration/CalibratorCheck.h"

namespace stationwindow {

struct GuidedCheckEnding {
  // The check as kept, passing or refused; none when it could not be made or kept.
  std::optional<station::CalibratorCheck> check;
  std::string message;  // why there is none, or why the check is refused
};

// With the calibrator on the settings' microphone and the device's program at `programFile`.
GuidedCheckEnding RunGuidedCheck(const std::string& storeLocation,
                                 const station::CalibratorCheckSettings& settings,
                                 const std::string& programFile);

}  // namespace stationwindow
