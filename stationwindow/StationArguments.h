// QuorvaStation's command line: QuorvaStation [PLAN] [--station NAME] [--store LOCATION]
// [--operator NAME] [--shift-start TIME] [--junit-folder FOLDER] [--report-folder FOLDER], read
// by quorva-measure's
// grammar (measure/OptionReader.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stationwindow {

struct StationArguments {
  std::optional<std::string> planFile;      // none: chosen in a dialog
  std::optional<std::string> station;       // none: the host's name
  std::string store;                        // default: quorva-results.sqlite in the working folder
  std::optional<std::string> operatorName;  // none: asked at start
  // Where the counters start, as the runs record times; none: when the window starts.
  std::optional<std::string> shiftStartUtc;
  std::optional<std::string> junitFolder;
  std::optional<std::string> reportFolder;
};

// Throws ArgumentError (measure/OptionReader.h). `help` is set for --help.
StationArguments ReadStationArguments(const std::vector<std::string>& arguments, bool& help);

std::string StationUsage();

}  // namespace stationwindow
