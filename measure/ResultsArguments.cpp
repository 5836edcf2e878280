/*
 * Turns the words after the program's name into a ResultsRequest, driven by a table with one row
 * per command. The first two words select the row; its flags decide which options are accepted,
 * whether a run's number is expected and what must be given. The remaining words are split into
 * positional arguments and options, and each option's text is checked and converted on its way
 * into the request. What is not given keeps the default of ResultsRequest, and a wrong line ends
 * in an ArgumentError. The usage and help texts at the end describe the same commands to the user
 * and have to be kept in step by hand.
 */
#include "measure/ResultsArguments.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <span>
#include <string_view>

#include "measure/Arguments.h"
#include "measure/ResultsCommands.h"

namespace measure {

namespace {

// One row of the command table. The rows fill these members by position, and six of them are
// neighbouring bools, so a member added or moved here must be added or moved at the same place in
// every row or the flags silently change meaning.
struct CommandSpec {
  std::string_view first;
  std::string_view second;
  ResultsCommand command;
  // The options it takes besides --store.
  bool filters;
  bool lineFilters;  // the line's: --plan, --station, --since, --until
  // Whether --format is accepted; which values it may have, and whether it may be left out,
  // depends on the command.
  bool format;
  bool paged;  // --limit N, --before RUN
  // Takes exactly one positional argument, the run's number. Commands without this flag take none.
  bool run;
  bool storeRequired;  // no default store: the owner names the one to change
};

// The array's size is written out, so it has to grow with a new row. A row is found by both words
// together, which lets "list" appear under two first words.
constexpr std::array<CommandSpec, 6> Commands = {{
    {ResultsWord, "list", ResultsCommand::List, true, false, false, true, false, false},
    {ResultsWord, "show", ResultsCommand::Show, false, false, false, false, true, false},
    {ResultsWord, "export", ResultsCommand::Export, true, false, true, false, false, false},
    {ResultsWord, "stats", ResultsCommand::Stats, false, true, true, false, false, false},
    {CalibrationsWord, "list", ResultsCommand::Calibrations, false, false, false, false, false,
     false},
    {StoreWord, "init", ResultsCommand::Init, false, false, false, false, false, true},
}};

// Shares --station, --since and --until with the line's filters below. No row of the table sets
// both flags, so a command's option list never names one twice.
constexpr std::array<std::string_view, 5> FilterOptions = {"--serial", "--station", "--verdict",
                                                           "--since", "--until"};
constexpr std::array<std::string_view, 4> LineFilterOptions = {"--plan", "--station", "--since",
                                                               "--until"};

// The match is exact and in lower case: "pass" is accepted, "PASS" as the run list's help shows it
// is refused.
store::RunOutcome ReadVerdict(const std::string& text) {
  if (text == "pass") return store::RunOutcome::Pass;
  if (text == "fail") return store::RunOutcome::Fail;
  if (text == "incomplete") return store::RunOutcome::Incomplete;
  throw ArgumentError("--verdict: " + Quoted(text) + " is none of pass, fail and incomplete");
}

// The bound says which end of the day a date without a time stands for: its first second for
// --since, its last for --until.
std::string ReadTime(std::string_view option, const std::string& text, store::FilterBound bound) {
  const std::optional<std::string> time = store::ParseFilterTime(text, bound);
  if (!time) {
    throw ArgumentError(std::string(option) + ": " + Quoted(text) +
                        " is neither a date YYYY-MM-DD nor a UTC time YYYY-MM-DDTHH:MM:SSZ");
  }
  return *time;
}

// A whole number of up to 18 digits, or nothing.
std::optional<std::int64_t> ReadWhole(const std::string& text) {
  // digits10 is 18 for a 64-bit integer, and each number of 18 digits fits, so the conversion
  // below can neither overflow nor throw. The price is that numbers of 19 digits are refused even
  // where they would fit. Signs and blanks are no digits, so "-5" and " 5" give nothing, while
  // "007" reads as 7.
  const bool digits =
      !text.empty() && text.size() <= std::numeric_limits<std::int64_t>::digits10 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return std::nullopt;
  return std::stoll(text);
}

// Checks only the form, and lets 0 through; whether the store holds such a run shows when it is
// asked.
store::RunId ReadRun(std::string_view option, const std::string& text) {
  const std::optional<std::int64_t> run = ReadWhole(text);
  if (!run)
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not a run's number");
  return *run;
}

std::int64_t ReadLimit(const std::string& text) {
  const std::optional<std::int64_t> limit = ReadWhole(text);
  // The empty optional is tested first, so the dereference is reached only with a number. Zero is
  // refused because a page of no runs would show nothing.
  if (!limit || *limit == 0) {
    throw ArgumentError("--limit: " + Quoted(text) + " is not a whole number of runs from 1");
  }
  return *limit;
}

// The options a command takes: --store, and its filters and format.
std::vector<OptionSpec> OptionsOf(const CommandSpec& spec) {
  std::vector<OptionSpec> options = {{"--store"}};
  if (spec.format) options.push_back({"--format"});
  if (spec.filters)
    for (std::string_view filter : FilterOptions) options.push_back({filter});
  if (spec.paged) {
    options.push_back({"--limit"});
    options.push_back({"--before"});
  }
  if (spec.lineFilters)
    for (std::string_view filter : LineFilterOptions) options.push_back({filter});
  return options;
}

}  // namespace

// Needs at least one argument, since the first word is read for the error message when the second
// is absent. Help is looked for before anything else is checked, so a line asking for it is not
// refused for what it lacks.
ResultsRequest ParseResultsCommandLine(const std::vector<std::string>& arguments) {
  ResultsRequest request;
  if (HelpAsked(arguments)) {
    request.help = true;
    return request;
  }
  if (arguments.size() < 2) throw ArgumentError(arguments.front() + " needs a command");
  const auto* spec = std::find_if(Commands.begin(), Commands.end(), [&](const CommandSpec& c) {
    return c.first == arguments[0] && c.second == arguments[1];
  });
  if (spec == Commands.end()) {
    throw ArgumentError("unknown command " + Quoted(arguments[0] + " " + arguments[1]));
  }
  request.command = spec->command;
  const std::string commandName = arguments[0] + " " + arguments[1];

  // The two command words are skipped; the rest is matched against this command's options. The
  // callback words the message for an option it does not take, such as "results show takes no
  // --limit".
  const GivenArguments read =
      ReadArguments(std::span(arguments).subspan(2), OptionsOf(*spec),
                    [&](const std::string& name) { return commandName + " takes no " + name; });
  const std::vector<std::string>& positional = read.positional;
  const std::map<std::string, std::string>& given = read.options;
  if (spec->run) {
    if (positional.size() != 1) throw ArgumentError(commandName + " needs one run's number");
    request.run = ReadRun("results show", positional.front());
  } else if (!positional.empty()) {
    throw ArgumentError("unexpected argument " + Quoted(positional.front()));
  }
  const bool stats = spec->command == ResultsCommand::Stats;
  // An export must name its format, whereas statistics fall back to text.
  if (spec->format && !stats) read.Required(commandName, "--format");
  // Without this, `store init` would quietly use the default store file held by the request.
  if (spec->storeRequired) read.Required(commandName, "--store");

  // The command's own option list has already been applied, so the branches need not ask which
  // command they serve. The exception is --format, whose values differ between stats and export
  // and go to separate fields.
  for (const auto& [name, value] : given) {
    if (name == "--store") {
      if (value.empty()) throw ArgumentError("--store needs a file name or a postgresql:// URI");
      request.store = value;
    }
    if (name == "--format" && stats) {
      if (value == "text") {
        request.statsFormat = StatsFormat::Text;
      } else if (value == "json") {
        request.statsFormat = StatsFormat::Json;
      } else {
        throw ArgumentError("--format: " + Quoted(value) + " is neither text nor json");
      }
    } else if (name == "--format") {
      if (value == "csv") {
        request.format = ExportFormat::Csv;
      } else if (value == "json") {
        request.format = ExportFormat::Json;
      } else {
        throw ArgumentError("--format: " + Quoted(value) + " is neither csv nor json");
      }
    }
    if (name == "--serial") request.filter.serial = value;
    if (name == "--plan") request.filter.plan = value;
    if (name == "--limit") request.page.limit = ReadLimit(value);
    if (name == "--before") request.page.before = ReadRun(name, value);
    if (name == "--station") request.filter.station = value;
    if (name == "--verdict") request.filter.outcome = ReadVerdict(value);
    // Both bounds are inclusive, so the same day given to --since and --until selects the runs
    // started on that day.
    if (name == "--since")
      request.filter.startsAtOrAfter = ReadTime(name, value, store::FilterBound::Lower);
    if (name == "--until")
      request.filter.startsAtOrBefore = ReadTime(name, value, store::FilterBound::Upper);
  }
  return request;
}

// Shown by itself after a wrong command line, and used again as the head of the help text.
std::string ResultsUsageText() {
  return "usage: quorva-measure results list [--serial S] [--station S] "
         "[--verdict pass|fail|incomplete]\n"
         "                                  [--since DATE] [--until DATE] [--limit N] "
         "[--before RUN]\n"
         "                                  [--store LOCATION]\n"
         "       quorva-measure results show RUN [--store LOCATION]\n"
         "       quorva-measure results export --format csv|json [filters as for list] "
         "[--store LOCATION]\n"
         "       quorva-measure results stats [--format text|json] [--plan NAME] [--station S]\n"
         "                                   [--since DATE] [--until DATE] [--store LOCATION]\n"
         "       quorva-measure results dashboard --output FOLDER [--store LOCATION]\n"
         "       quorva-measure calibrations list [--store LOCATION]\n"
         "       quorva-measure store init --store LOCATION\n";
}

// The raw text is interrupted twice to splice in the default store's name and the default limit,
// so the help follows those constants. The last piece opens with the parenthesis that closes
// "(default ...", which is why it seems to start with one too many.
std::string ResultsHelpText() {
  return ResultsUsageText() + std::string(R"(
Finds the runs and calibrator checks a results store keeps, and prepares a store.

Commands:
  results list        one line per run, by start: its number, start and end (UTC), serial,
                      station, operator, plan, the steps it finished and its verdict (PASS,
                      FAIL, or INCOMPLETE for a run that did not reach its verdict); the latest
                      runs, a page of --limit at a time, and on standard error the command
                      line of the page before when there is one
  results show RUN    one run whole: its identity, the calibrations and corrections it used,
                      every step with its settings and every point with its value, limits,
                      margin and verdict
  results export      one row per point, with its run's identity on every row: CSV with a
                      header line, or a JSON array of objects with the same names
  results stats       the line's numbers (docs/line-statistics.md): per plan, and per station
                      and day of each unit's first attempt, units, runs, incomplete runs and
                      first-, second- and last-pass yield; the failing steps and points by the
                      units they failed; each limited point's count, mean, standard deviation,
                      Cpk (every run, and the failing runs left out) and share beyond its
                      limits; each station's mean of each point against the other stations'
  results dashboard   the line's pages (docs/line-view.md) as files in FOLDER, linked to each
                      other: the overview, each point, unit and run's report, the checks
  calibrations list   every calibrator check: its level read, spread, offset (none for a
                      refused check) and the reason a refused check is refused; "in use" marks
                      each microphone's latest passing check not from the future, the one a
                      measurement applies
  store init          creates the store's schema, or migrates an older one to this program's
                      version, and writes no run: on PostgreSQL, run it as the store's owner
                      before the stations, whose roles may only insert and read

Options:
  --store LOCATION     an SQLite file, or a PostgreSQL server as a libpq URI postgresql://...
                       (default: )") +
         store::DefaultStoreFile + R"( in the working directory)
  --serial S           runs of this serial
  --station S          runs of this station
  --verdict V          pass, fail or incomplete
  --since DATE         runs started at or after DATE: YYYY-MM-DD (its first second) or
                       YYYY-MM-DDTHH:MM:SSZ
  --until DATE         runs started at or before DATE (a day: up to its last second)
  --limit N            list: at most N runs, the latest (default )" +
         std::to_string(DefaultListLimit) + R"())
  --before RUN         list: the runs before run RUN (by start, then number): the next page
  --plan NAME          stats: runs of this plan
  --format csv|json    export: the format (required)
  --format text|json   stats: the format (default text)
  --help               this text

Exit codes:
  0    done
  1    the results cannot be written to standard output
  2    a wrong command line, or a run the store does not hold
  5    the results store cannot be opened, read or (store init) created or migrated; a store
       of an older schema version is read after `quorva-measure store init`
)";
}

}  // namespace measure
