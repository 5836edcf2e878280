// How quorva-measure ends: an exit code, with a failure's message on standard error; a signal
// caught at any time ends the program with 128 plus its number instead, whatever else went wrong
// after it.
#pragma once

#include <string>
#include <string_view>

namespace measure {

// What a signal's message adds once a measurement has begun; the device is closed by then.
inline constexpr std::string_view DeviceReleased = ": the tone is off and the device closed";

// The name every message of the program starts with.
inline constexpr std::string_view ProgramName = "quorva-measure";

// Writes "quorva-measure: <message>" to standard error and returns `code`.
int Fail(int code, const std::string& message);

// The exit code, and the failure's message when there is one; but a caught signal's own code and
// "interrupted by signal N" with `released` after it.
int Ending(int code, const std::string& failure = {}, std::string_view released = DeviceReleased);

// A command's help on standard output: ends as measured, or with the failure to write it.
int HelpEnding(const std::string& help);

// A wrong command line: its message and the command's usage on standard error (neither once a
// signal has come, whose own message Ending gives), and its exit code.
int WrongCommandLineEnding(const std::string& message, const std::string& usage,
                           std::string_view released);

}  // namespace measure
