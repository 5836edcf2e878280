/*
 * Gives the commands one way to choose their exit code and message. Ending asks CaughtSignal
 * before anything else, so a signal outranks both success and failure; the help and usage endings
 * pass through it for that reason.
 */
#include "measure/Ending.h"

#include <iostream>

#include "conversions/Conversions.h"
#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"

namespace measure {

int Fail(int code, const std::string& message) {
  std::cerr << ProgramName << ": " << message << '\n';
  return code;
}

// Signal 15 gives 128 + 15 = 143 and drops `failure`. Without a signal, an empty `failure` returns
// the code silently.
int Ending(int code, const std::string& failure, std::string_view released) {
  if (const int signal = CaughtSignal(); signal != 0) {
    return Fail(ExitSignalBase + signal,
                "interrupted by signal " + conversions::IntToStr(signal) + std::string(released));
  }
  return failure.empty() ? code : Fail(code, failure);
}

int HelpEnding(const std::string& help) {
  std::cout << help;
  std::cout.flush();
  if (!std::cout) return Ending(ExitDeviceFailure, "the help cannot be written", "");
  return Ending(ExitMeasured, {}, "");
}

int WrongCommandLineEnding(const std::string& message, const std::string& usage,
                           std::string_view released) {
  if (CaughtSignal() == 0) std::cerr << ProgramName << ": " << message << '\n' << usage;
  return Ending(ExitBadArguments, {}, released);
}

}  // namespace measure
