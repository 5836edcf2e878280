// The command lines of the results store's queries: `results list|show|export|stats` and
// `calibrations list`, each with --store LOCATION (the SQLite file of the working directory by
// default); and `store init --store LOCATION`, the owner's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace measure {

// The runs `results list` prints at most unless told.
inline constexpr std::int64_t DefaultListLimit = 100;

enum class ResultsCommand { List, Show, Export, Stats, Calibrations, Init };
enum class ExportFormat { Csv, Json };
enum class StatsFormat { Text, Json };

struct ResultsRequest {
  bool help = false;
  ResultsCommand command = ResultsCommand::List;
  std::string store = store::DefaultStoreFile;
  store::RunFilter filter;
  store::RunPage page{std::nullopt, DefaultListLimit};  // list
  store::RunId run = 0;                                 // show
  ExportFormat format = ExportFormat::Csv;
  StatsFormat statsFormat = StatsFormat::Text;
};

// The arguments after the program's name; throws ArgumentError (measure/Arguments.h).
ResultsRequest ParseResultsCommandLine(const std::vector<std::string>& arguments);

std::string ResultsUsageText();
std::string ResultsHelpText();

}  // namespace measure
