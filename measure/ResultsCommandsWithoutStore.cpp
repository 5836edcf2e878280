// quorva-measure built without the results store (no SQLite or libpq for its target).
#include <iostream>

#include "measure/ExitCodes.h"
#include "measure/ResultsCommands.h"

int RunResultsCommand(const std::vector<std::string>& arguments) {
  std::cerr << "quorva-measure: " << arguments.front()
            << ": this build of quorva-measure has no results store\n";
  return ExitStoreFailure;
}
