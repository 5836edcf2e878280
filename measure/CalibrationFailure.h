// A calibration a measurement cannot apply: its store cannot be read, a correction file cannot
// be read or is malformed, or a plan's required check is missing or too old.
#pragma once

#include <stdexcept>
#include <string>

namespace measure {

class CalibrationFailure : public std::runtime_error {
 public:
  CalibrationFailure(int exitCode, const std::string& what)
      : std::runtime_error(what), exitCode_(exitCode) {}
  // The exit code of ExitCodes.h the program ends with.
  int ExitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

}  // namespace measure
