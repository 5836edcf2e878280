#include "measure/Ending.h"

#include <iostream>

#include "conversions/Conversions.h"
#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"

namespace {

constexpr const char* ProgramName = "quorva-measure";

}  // namespace

int Fail(int code, const std::string& message) {
  std::cerr << ProgramName << ": " << message << '\n';
  return code;
}

int Ending(int code, const std::string& failure, std::string_view released) {
  if (const int signal = CaughtSignal(); signal != 0) {
    return Fail(ExitSignalBase + signal,
                "interrupted by signal " + IntToStr(signal) + std::string(released));
  }
  return failure.empty() ? code : Fail(code, failure);
}
