// The command lines of the production test's commands: `run` a plan on one unit, `mask` made
// from the reports of known-good units, and `check` a plan without a device.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "measure/Arguments.h"

namespace measure {

struct RunRequest {
  std::string planFile;
  std::string serial;
  std::string operatorName;
  std::string station;
  bool stopOnFail = false;
  OutputFormat format = OutputFormat::Text;
  std::optional<std::string> junitFile;
  std::optional<std::string> reportFile;
  // The results store's location; empty: its file in the working directory.
  std::optional<std::string> store;
  // In place of the plan's correction curve files.
  std::vector<CorrectionOption> corrections;
};

struct MaskRequest {
  std::vector<std::string> reports;
  double k = 0.0;
  double floorDb = 0.0;
  std::string outputFile;
  // The sweep step to take from each report; needed when a report holds more than one.
  std::optional<std::string> step;
};

struct CheckRequest {
  std::string planFile;
  std::vector<CorrectionOption> corrections;
};

// A name a person typed, by the rule of station/TypedText.h, so that every report, terminal and
// table can carry it as it is. Throws ArgumentError.
std::string PersonText(const std::string& option, const std::string& text);

// --format of the commands that print text or JSON (run, calibrate). Throws ArgumentError.
OutputFormat ReadTextOrJsonFormat(const std::string& text);

// The arguments after `run` or `mask`; throws ArgumentError. `help` is set for --help.
RunRequest ParseRunArguments(const std::vector<std::string>& arguments, bool& help);
MaskRequest ParseMaskArguments(const std::vector<std::string>& arguments, bool& help);
CheckRequest ParseCheckArguments(const std::vector<std::string>& arguments, bool& help);

std::string RunUsageText();
std::string RunHelpText();

}  // namespace measure
