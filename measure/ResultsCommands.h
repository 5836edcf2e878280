// quorva-measure's commands of the results store: `results list|show|export` and
// `calibrations list`. They print to standard output and return the exit code.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, whose first word is results or calibrations
// (IsResultsCommandLine).
int RunResultsCommand(const std::vector<std::string>& arguments);
