// `quorva-measure calibrate`: a calibrator check of one microphone, recorded with no tone
// playing, analysed, kept in the results store (passing or not) and reported.
#pragma once

#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "station/calibration/CalibratorCheck.h"

namespace store {
class ResultsStore;
}

namespace measure {

// Sound calibrators play 94, 104 or 114 dB SPL; this admits every level a microphone of the
// bench can read.
inline constexpr double LowestReferenceDb = 40.0;
inline constexpr double HighestReferenceDb = 150.0;
// The calibrator's tone is sought a few bins either side of its frequency's bin, all within the
// spectrum: up to 11985 Hz.
inline constexpr double HighestCalibratorHz = static_cast<int>(
    (analysis::HighestBin - station::CalibratorSearchBins - 1) * analysis::BinWidthHz);

// The recordings a check takes unless told otherwise.
inline constexpr int DefaultCalibratorReadings = 5;

// A calibrator check as `calibrate` makes it: `readings` recordings of the settings' microphone,
// the device opened with the program at `programFile` and no tone sent, judged at the time they
// end and kept in `results`, passing or not (the record then holds the store's id). Throws as
// the device, a recording or the store fails, and Interrupted on a stop: then nothing is kept.
station::CalibratorCheck CheckAndKeepCalibrator(store::ResultsStore& results,
                                                station::CalibratorCheckSettings settings,
                                                int readings, const std::string& programFile);

// The arguments after `calibrate`; returns the exit code (ExitCalibrationRefused for a refused
// check, which is kept all the same).
int RunCalibrateCommand(const std::vector<std::string>& arguments);

}  // namespace measure
