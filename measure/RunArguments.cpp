/*
 * Turns the words after `run`, `check` and `mask` into request structs, and holds the usage and
 * help texts for them. Each parser first looks for a request for help and, if there is one,
 * returns a default request with `help` true. Otherwise ReadCommandArguments splits the words by
 * the command's option table, the positional arguments are counted, and each value passes through
 * a reader into its field. Wrong input leaves as ArgumentError, so a caller that sees `help` false
 * holds a request with its required parts given.
 */
#include "measure/RunArguments.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "station/Excerpt.h"
#include "station/Mask.h"
#include "station/TypedText.h"

namespace measure {

namespace {

// k and the floor: a mask wider than this many deviations or dB tells nothing of a unit.
constexpr double MostDeviations = 100;
constexpr double WidestFloorDb = 100;

// The second field is false for an option that stands without a value; the third is true for one
// that may be repeated, which then arrives in `repeated` and not in `options`. A new entry needs a
// larger array size and its own branch in ParseRunArguments, where a name that no branch knows is
// passed over silently.
constexpr std::array<OptionSpec, 9> RunOptions = {{
    {"--serial"},
    {"--operator"},
    {"--station"},
    {"--stop-on-fail", false},
    {"--format"},
    {"--junit"},
    {"--report"},
    {"--store"},
    {"--correction", true, true},
}};

constexpr std::array<OptionSpec, 1> CheckOptions = {{
    {"--correction", true, true},
}};

// Each --correction MIC:FILE, one per microphone.
std::vector<CorrectionOption> ReadCorrectionOptions(const GivenArguments& given) {
  std::vector<CorrectionOption> read;
  const auto corrections = given.repeated.find("--correction");
  // With no --correction the list stays empty, which leaves the plan's own curve files in force.
  if (corrections == given.repeated.end()) return read;
  for (const std::string& value : corrections->second) {
    const CorrectionOption correction = ReadCorrectionOption("--correction", value);
    // Only the microphone number is compared, so two microphones may share a file. Given 1:a, 2:b
    // and 1:c, the third value meets the first here and the message names microphone 1; without
    // this check it would be open which curve applies.
    for (const CorrectionOption& earlier : read)
      if (earlier.microphone == correction.microphone)
        throw ArgumentError("--correction: microphone " + std::to_string(correction.microphone) +
                            " is given twice");
    read.push_back(correction);
  }
  return read;
}

constexpr std::array<OptionSpec, 4> MaskOptions = {{
    {"--k"},
    {"--floor"},
    {"--output"},
    {"--step"},
}};

}  // namespace

// The match is exact: "JSON" or an empty text is refused.
OutputFormat ReadTextOrJsonFormat(const std::string& text) {
  if (text == "text") return OutputFormat::Text;
  if (text == "json") return OutputFormat::Json;
  throw ArgumentError("--format: " + Quoted(text) + " is neither text nor json");
}

std::string PersonText(const std::string& option, const std::string& text) {
  if (text.empty()) throw ArgumentError(option + " needs a text");
  // The optional holds the reason for a refusal and is empty when the text passes. The message
  // carries an excerpt, as the text itself has just been found unfit to show as it is.
  if (const std::optional<std::string> why = station::WhyNotTypedText(text))
    throw ArgumentError(option + ": " + *why + " (" + station::Excerpt(text) + ")");
  return text;
}

RunRequest ParseRunArguments(const std::vector<std::string>& arguments, bool& help) {
  RunRequest request;
  // Set on both paths, so the caller's earlier value doesn't matter. Returning before the checks
  // lets `run --help` work without a plan or serial.
  help = HelpAsked(arguments);
  if (help) return request;
  const GivenArguments given = ReadCommandArguments(arguments, RunOptions, "run");
  if (given.positional.size() != 1)
    throw ArgumentError(given.positional.empty() ? "run needs a plan file"
                                                 : "run takes one plan file");
  request.planFile = ReadFileName("the plan", given.positional.front());
  // Called for its exception when --serial is absent; the loop below reads the value.
  given.Required("run", "--serial");
  // A name matches at most one branch, and a field whose option was not given keeps its default:
  // text format, no report files, no store location.
  for (const auto& [name, value] : given.options) {
    if (name == "--serial") request.serial = PersonText(name, value);
    if (name == "--operator") request.operatorName = PersonText(name, value);
    if (name == "--station") request.station = PersonText(name, value);
    if (name == "--stop-on-fail") request.stopOnFail = true;
    if (name == "--format") request.format = ReadTextOrJsonFormat(value);
    if (name == "--junit") request.junitFile = ReadFileName(name, value);
    if (name == "--report") request.reportFile = ReadFileName(name, value);
    if (name == "--store") {
      // An absent --store already means the default file, so an empty value is refused rather than
      // passed on as a location.
      if (value.empty()) throw ArgumentError("--store needs a file name or a postgresql:// URI");
      request.store = value;
    }
  }
  // Read apart from the loop because repeatable options are not among `options`.
  request.corrections = ReadCorrectionOptions(given);
  return request;
}

CheckRequest ParseCheckArguments(const std::vector<std::string>& arguments, bool& help) {
  CheckRequest request;
  help = HelpAsked(arguments);
  if (help) return request;
  const GivenArguments given = ReadCommandArguments(arguments, CheckOptions, "check");
  if (given.positional.size() != 1)
    throw ArgumentError(given.positional.empty() ? "check needs a plan file"
                                                 : "check takes one plan file");
  request.planFile = ReadFileName("the plan", given.positional.front());
  // The same reader as for `run`, so a plan is checked with the corrections its run would take.
  request.corrections = ReadCorrectionOptions(given);
  return request;
}

MaskRequest ParseMaskArguments(const std::vector<std::string>& arguments, bool& help) {
  MaskRequest request;
  help = HelpAsked(arguments);
  if (help) return request;
  const GivenArguments given = ReadCommandArguments(arguments, MaskOptions, "mask");
  // This counts file names, not units: two reports of one unit get past it. The message spells out
  // the number, so it has to change along with FewestMaskUnits.
  if (given.positional.size() < station::FewestMaskUnits)
    throw ArgumentError("mask needs the reports of at least two good units");
  for (const std::string& report : given.positional)
    request.reports.push_back(ReadFileName("a report", report));
  // The defaults of `k` and `floorDb` are 0, which is also a value a user may give, so a missing
  // option has to be caught here. The first one missing in this order is the one reported.
  for (const char* required : {"--k", "--floor", "--output"}) given.Required("mask", required);
  for (const auto& [name, value] : given.options) {
    // Both numbers are held between 0 and 100; the last argument is the unit, empty here because
    // `k` is a plain count of deviations.
    if (name == "--k") request.k = ReadOptionNumber(name, value, 0, MostDeviations, "");
    if (name == "--floor") request.floorDb = ReadOptionNumber(name, value, 0, WidestFloorDb, " dB");
    if (name == "--output") request.outputFile = ReadFileName(name, value);
    if (name == "--step") request.step = PersonText(name, value);
  }
  return request;
}

std::string RunUsageText() {
  return "usage: quorva-measure run PLAN --serial TEXT [--operator TEXT] [--station TEXT]\n"
         "                          [--stop-on-fail] [--format text|json] [--junit FILE]\n"
         "                          [--report FILE.html] [--store LOCATION]\n"
         "                          [--correction MIC:FILE]...\n"
         "       quorva-measure mask REPORT.json... --k K --floor DB --output FILE [--step NAME]\n"
         "       quorva-measure check PLAN [--correction MIC:FILE]...\n";
}

std::string RunHelpText() {
  // The raw text starts with a line break, which leaves a blank line after the usage. The exit
  // codes in it are written as plain numbers and must be kept in step with ExitCodes.h by hand.
  return RunUsageText() + R"(
run   runs the test plan PLAN (docs/test-plans.md) on one unit: its steps in order, every point
      judged against its limits, and prints the report (text, or --format json) with a verdict
      for every point, step and the unit. --stop-on-fail ends the run at the first failing
      step; --junit FILE writes JUnit XML, one test case per step; --report FILE.html a
      self-contained HTML page. The run is kept in the results store as it goes (--store,
      default quorva-results.sqlite in the working directory). Each microphone's latest
      passing calibrator check in the store is applied to its levels, and its correction curve
      (the plan's, or --correction MIC:FILE in its place); the reports name both. The tone is
      off and the device closed at the end, also after Ctrl+C.
mask  makes a reference curve file for a plan's sweep from the JSON reports of known-good
      units: at each frequency the units' mean, with a tolerance of K standard deviations,
      at least DB dB. --step NAME picks the sweep of reports that hold several. Each unit
      (its serial) counts once.
check reads PLAN, the reference curves it names and its correction files (or --correction's)
      as run reads them, and touches no device: exit 0 and "PLAN: good: N steps, M points"
      when run would take them, or exit 2 (1 for a file that cannot be read) with run's
      message.

Exit codes:
  0    the unit passes (mask: the curve is written; check: the plan is good)
  1    a file cannot be read or written (an output's folder missing or read-only), or the
       DSP program file is missing
  2    a wrong command line, plan, reference curve, correction file or report
       (file:line:column: key: why; a correction file: 'file' line N: why), or an output
       that is a file the command reads or keeps, or another output (both named)
  3    a recording failed: the device reported no complete sample pair
  4    the unit fails its plan
  5    the results store cannot be opened or written (the report is still printed, the
       report files are not written)
  7    the plan requires a calibrator check the store does not hold, or a younger one
  128+N  ended by signal N, the first one caught: 130 for Ctrl+C (SIGINT), 143 for SIGTERM,
       129 for SIGHUP; the tone is off, the device closed and the run kept without a verdict
)";
}

}  // namespace measure
