// `quorva-measure results dashboard --output FOLDER [--store LOCATION]`: the line's pages as
// static files (lineview/Dashboard.h).
#pragma once

#include <string>
#include <vector>

namespace measure {

// Whether the arguments (after the program's name) are this command.
bool IsDashboardCommand(const std::vector<std::string>& arguments);

// Returns the exit code.
int RunDashboardCommand(const std::vector<std::string>& arguments);

}  // namespace measure
