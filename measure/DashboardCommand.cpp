/*
 * Exports a results store as a folder of static pages. RunDashboardCommand works in two stages,
 * each with its own try block: it first settles the folder and the store location from the
 * arguments, then opens the store for reading and hands it to lineview::WriteDashboard. A wrong
 * command line therefore ends with the usage before the store is opened or a file written, while
 * later failures give just their message.
 */
#include "measure/DashboardCommand.h"

#include <array>
#include <iostream>

#include "lineview/Dashboard.h"
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"
#include "measure/OptionReader.h"
#include "measure/ResultsCommands.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"

namespace measure {

namespace {

constexpr std::string_view DashboardWord = "dashboard";
constexpr std::string_view Command = "results dashboard";
// Neither option is marked as required here; RunDashboardCommand asks for --output itself and lets
// --store default.
constexpr std::array<OptionSpec, 2> Options = {{{"--store"}, {"--output"}}};

std::string UsageText() {
  return "usage: quorva-measure results dashboard --output FOLDER [--store LOCATION]\n";
}

std::string HelpText() {
  return UsageText() + R"(
Writes the line's pages of the results store (default quorva-results.sqlite in the working
directory) as static files into FOLDER, linked to each other by relative names: index.html (the
overview), units.html (and units-N.html, 100 units a page), unit-N.html, point-N.html (each
point's latest 1,000 runs), run-ID.html (each run's HTML report), calibrations.html and
style.css. FOLDER is made if it does not exist; an existing one must be empty or hold a
dashboard written before, whose files are replaced.

exit codes:
  1    the folder or a file in it cannot be written
  2    a wrong command line
  5    the results store cannot be opened or read
)";
}

}  // namespace

// The size is tested first, so that a command line of one word or none is not indexed past its
// end.
bool IsDashboardCommand(const std::vector<std::string>& arguments) {
  return arguments.size() >= 2 && arguments[0] == ResultsWord && arguments[1] == DashboardWord;
}

// Call only when IsDashboardCommand is true: skipping the two command words needs at least two
// arguments.
int RunDashboardCommand(const std::vector<std::string>& arguments) {
  // A view, not a copy, so `arguments` has to outlive it.
  const std::span<const std::string> rest(arguments.begin() + 2, arguments.end());
  if (HelpAsked(rest)) return HelpEnding(HelpText());
  std::string location = store::DefaultStoreFile;
  std::string folder;
  try {
    const GivenArguments given = ReadCommandArguments(rest, Options, Command);
    if (!given.positional.empty())
      throw ArgumentError("results dashboard takes no argument '" + given.positional.front() + "'");
    folder = given.Required(Command, "--output");
    // Catches an option given with an empty value, as in --output=, which counts as present and so
    // passes the test for a required option.
    if (folder.empty()) throw ArgumentError("--output needs a folder");
    if (given.Has("--store")) location = given.options.at("--store");
    if (location.empty()) throw ArgumentError("--store needs a file name or a postgresql:// URI");
  } catch (const ArgumentError& error) {
    return WrongCommandLineEnding(error.what(), UsageText(), "");
  }
  try {
    const auto store = store::ResultsStore::Open(location, store::StoreAccess::Read, CaughtSignal);
    // Only an SQLite location is itself a file on disk that can be named as an input of the
    // dashboard; for another engine the list is empty.
    const std::vector<std::string> inputs =
        store::ParseStoreLocation(location).engine == store::Engine::Sqlite
            ? std::vector<std::string>{location}
            : std::vector<std::string>{};
    const std::size_t files = lineview::WriteDashboard(*store, folder, inputs);
    std::cout << "wrote " << files << " files of the dashboard of " << store->Name() << " into "
              << folder << '\n';
    std::cout.flush();
    // The pages are already written at this point, so a failure here concerns only the summary
    // line.
    return std::cout ? Ending(ExitMeasured, {}, "")
                     : Fail(ExitDeviceFailure, "the results cannot be written");
  } catch (const lineview::DashboardError& failure) {
    return Ending(ExitDeviceFailure, failure.what(), "");
  } catch (const store::StoreFailure& failure) {
    return Ending(ExitStoreFailure, failure.what(), "");
  }
}

}  // namespace measure
