// The dialog that leads the operator through a calibrator check: which microphone to put the
// calibrator on, the calibrator's level, frequency and serial, and Start (Enter).
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "station/calibration/CalibratorCheck.h"

namespace stationwindow {

// The check asked for, with `microphone` proposed; none when the operator cancels. The operator
// and the station are the caller's to set.
std::optional<station::CalibratorCheckSettings> AskCalibratorCheck(QWidget* parent,
                                                                   std::int32_t microphone);

}  // namespace stationwindow
