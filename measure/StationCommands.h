// quorva-measure's production test commands, `run` and `mask`, with their own options; the exit
// codes are those of ExitCodes.h.
#pragma once

#include <string>
#include <vector>

// True when the command line's first argument is run or mask.
bool IsStationCommand(const std::vector<std::string>& arguments);

// Runs the command and returns the exit code.
int RunStationCommand(const std::vector<std::string>& arguments);
