// `quorva-measure check PLAN`: the plan, its reference curves and correction files read as `run`
// reads them, with no device and no results store, so that a plan can be checked where it is
// written.
#pragma once

#include <string>
#include <vector>

namespace measure {

// True when the command line's first argument is check.
bool IsCheckCommand(const std::vector<std::string>& arguments);

// Runs the command (the arguments after its name) and returns the exit code.
int RunCheckCommand(const std::vector<std::string>& arguments);

}  // namespace measure
