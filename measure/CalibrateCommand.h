// `quorva-measure calibrate`: a calibrator check of one microphone, recorded with no tone
// playing, analysed, kept in the results store (passing or not) and reported.
#pragma once

#include <string>
#include <vector>

// The arguments after `calibrate`; returns the exit code (ExitCalibrationRefused for a refused
// check, which is kept all the same).
int RunCalibrateCommand(const std::vector<std::string>& arguments);
