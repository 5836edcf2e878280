// What quorva-measure's exit code tells a script.
#pragma once

namespace measure {

inline constexpr int ExitMeasured = 0;
// A file refused before the device is touched (the DSP program file missing, not a regular file
// or its path too long; an output file that is no regular file, or whose folder is missing or
// read-only), or an output that cannot be written.
inline constexpr int ExitDeviceFailure = 1;
// A wrong command line or test plan: an unknown command or option, a missing value, a number that
// does not read or lies outside its range; an output that is a file the command reads or keeps,
// or another of its outputs.
inline constexpr int ExitBadArguments = 2;
// The device reported no complete sample pair for a recording.
inline constexpr int ExitRecordingFailed = 3;
// A test plan ran to its verdict and the unit fails it (0: it passes).
inline constexpr int ExitUnitFailed = 4;
// The results store cannot be opened, read or written.
inline constexpr int ExitStoreFailure = 5;
// A calibrator check refused: no tone near the frequency, readings that spread too far, or an
// offset above its limit.
inline constexpr int ExitCalibrationRefused = 6;
// A plan requires a calibrator check that the store does not hold, or one that is too old.
inline constexpr int ExitCalibrationRequired = 7;
// Ended by a signal (Ctrl+C is SIGINT, 2): 128 plus the first one's number, as shells report it.
inline constexpr int ExitSignalBase = 128;

}  // namespace measure
