// What quorva-measure's exit code tells a script.
#pragma once

inline constexpr int ExitMeasured = 0;
// The DSP program file is missing, or an output file cannot be written.
inline constexpr int ExitDeviceFailure = 1;
// A wrong command line: an unknown command or option, a missing value, a number that does not
// read or lies outside its range.
inline constexpr int ExitBadArguments = 2;
// The device reported no complete sample pair for a recording.
inline constexpr int ExitRecordingFailed = 3;
// Ended by a signal (Ctrl+C is SIGINT, 2): 128 plus its number, as shells report it.
inline constexpr int ExitSignalBase = 128;
