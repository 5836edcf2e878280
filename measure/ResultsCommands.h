// quorva-measure's commands of the results store: `results list|show|export`,
// `calibrations list` and `store init`. They print to standard output and return the exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace measure {

// The first words of these commands.
inline constexpr std::string_view ResultsWord = "results";
inline constexpr std::string_view CalibrationsWord = "calibrations";
inline constexpr std::string_view StoreWord = "store";

// Whether the command line is one of these commands.
inline bool IsResultsCommandLine(const std::vector<std::string>& arguments) {
  return !arguments.empty() &&
         (arguments.front() == ResultsWord || arguments.front() == CalibrationsWord ||
          arguments.front() == StoreWord);
}

// The arguments after the program's name, of a results command line.
int RunResultsCommand(const std::vector<std::string>& arguments);

}  // namespace measure
