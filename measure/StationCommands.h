// quorva-measure's production test commands, `run` and `mask`, with their own options; the exit
// codes are those of ExitCodes.h.
#pragma once

#include <string>
#include <vector>

#include "measure/Arguments.h"
#include "measure/FileChecks.h"
#include "station/Plan.h"

namespace measure {

// True when the command line's first argument is run or mask.
bool IsStationCommand(const std::vector<std::string>& arguments);

// Runs the command and returns the exit code.
int RunStationCommand(const std::vector<std::string>& arguments);

// What a run of `plan` on the store at `storeLocation` reads or keeps, which no output may take
// the place of: the store's files, the plan, its DSP program, its reference curves and the
// correction files.
std::vector<NamedFile> RunFiles(const std::string& storeLocation, const station::Plan& plan,
                                const std::vector<CorrectionOption>& corrections);

}  // namespace measure
