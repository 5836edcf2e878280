// quorva-measure built without the results store (no SQLite or libpq for its target).
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/ResultsCommands.h"

namespace measure {

int RunResultsCommand(const std::vector<std::string>& arguments) {
  return Ending(ExitStoreFailure,
                arguments.front() + ": this build of quorva-measure has no results store", "");
}

}  // namespace measure
