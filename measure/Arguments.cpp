/*
 * Turns the command line of tone or sweep into a MeasureRequest and supplies the usage and help
 * texts. ParseCommandLine settles the command first, because it decides which rows of Options are
 * accepted, then has ReadArguments split the rest into options and positional words and converts
 * each value to its type. Input refused here raises an ArgumentError that names the option or word
 * at fault. The help lists further commands, but ParseCommandLine itself knows only tone and
 * sweep.
 */
#include "measure/Arguments.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "conversions/Conversions.h"
#include "device/DeviceLibrary.h"
#include "device/ToneCommands.h"
#include "measure/MeasurementRanges.h"

namespace measure {

namespace {

// The options of tone and sweep, and which of the two takes each.
struct CommandOption {
  // The name includes its dashes and is compared whole, so "channel" does not match "--channel".
  OptionSpec option;
  bool tone;
  bool sweep;
};

// A new option needs a row here with the array's length raised, a place in ParseCommandLine that
// stores its value, and a line in HelpText.
constexpr std::array<CommandOption, 11> Options = {{
    {{"--channel"}, true, true},
    {{"--frequency"}, true, false},
    {{"--level"}, true, true},
    {{"--mic"}, true, true},
    {{"--distortion"}, true, false},
    {{"--settle-ms"}, true, true},
    {{"--format"}, true, true},
    {{"--spectrum"}, true, false},
    {{"--program"}, true, true},
    {{"--store"}, true, true},
    {{"--correction"}, true, true},
}};

// Searches the rows of both commands, so that ParseCommandLine can tell an option of the other
// command from one that does not exist.
bool IsOption(std::string_view name) {
  return std::any_of(Options.begin(), Options.end(),
                     [&](const CommandOption& spec) { return spec.option.name == name; });
}

// Compared exactly, so "THD" in capitals is refused.
analysis::DistortionKind ReadDistortion(const std::string& text) {
  if (text == "thd") return analysis::DistortionKind::Harmonic;
  if (text == "tdc") return analysis::DistortionKind::Total;
  throw ArgumentError("--distortion: " + Quoted(text) + " is neither thd nor tdc");
}

// As with the distortion, only the lower-case words match.
OutputFormat ReadFormat(const std::string& text) {
  if (text == "text") return OutputFormat::Text;
  if (text == "csv") return OutputFormat::Csv;
  if (text == "json") return OutputFormat::Json;
  throw ArgumentError("--format: " + Quoted(text) + " is none of text, csv and json");
}

// Every command, one entry each; a summary's lines are separated by newlines.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> Commands = {{
    {"tone",
     "plays a tone on one channel, waits, records once and prints the window's readout\n"
     "lines: the distortion line, the summary line and the readout of the tone's bin"},
    {"sweep",
     "plays the window's eleven frequencies from 250 Hz to 10000 Hz in turn, records once\n"
     "at each and prints the window's results table: the level at the bin nearest each\n"
     "frequency and its difference from the set level"},
    {"run", "runs a test plan on one unit and keeps the run in the results store"},
    {"mask", "makes a reference curve from the reports of known-good units"},
    {"check", "reads a test plan, its curves and corrections as run does, without the device"},
    {"calibrate", "checks a microphone against a sound calibrator and keeps the check"},
    {"results", "lists, shows and exports the runs a results store keeps"},
    {"calibrations", "lists the calibrator checks a results store keeps"},
    {"serve", "serves the line's pages of a results store to a browser, read-only"},
}};

// The names' column: two blanks, the longest name and two blanks.
constexpr std::size_t CommandColumn = 16;

std::string CommandsText() {
  std::string text;
  for (const auto& [name, summary] : Commands) {
    std::string line = "  " + std::string(name);
    for (std::string_view rest = summary; !rest.empty();) {
      // On a summary's last line find returns npos, and the minimum turns that into the length of
      // what is left.
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      // A name may have at most 14 characters: the subtraction is unsigned and would wrap round to
      // a huge count for a longer one. "calibrations" has 12, which leaves the two blanks.
      line.append(CommandColumn - line.size(), ' ');
      text += line + std::string(rest.substr(0, end)) + "\n";
      line.clear();
      // Steps over the newline too, but not past the end, which remove_prefix does not allow. For
      // "ab\ncd" it removes 3 characters, then 2, and the loop ends on an empty rest.
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  return text +
         "\nquorva-measure COMMAND --help shows a command's options and exit codes; tone and\n"
         "sweep take the options below.\n";
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  // Comes before every check, so help is shown even beside a wrong command or option. The request
  // then keeps its default values and must not be used.
  if (HelpAsked(arguments)) {
    parsed.help = true;
    return parsed;
  }
  // Must precede front(), which is undefined on an empty vector.
  if (arguments.empty()) throw ArgumentError("a command is needed: tone or sweep");
  const std::string& commandName = arguments.front();
  MeasureRequest& request = parsed.request;
  if (commandName == "tone") {
    request.command = MeasureCommand::Tone;
  } else if (commandName == "sweep") {
    request.command = MeasureCommand::Sweep;
  } else {
    throw ArgumentError("unknown command " + Quoted(commandName));
  }
  const bool tone = request.command == MeasureCommand::Tone;
  // The accepted options depend on the command: tone gets all eleven, sweep all but --frequency,
  // --distortion and --spectrum.
  std::vector<OptionSpec> taken;
  for (const CommandOption& option : Options)
    if (tone ? option.tone : option.sweep) taken.push_back(option.option);
  // The first argument is the command and is skipped. The function passed in words the refusal of
  // a name outside the list: for sweep, --frequency gives "sweep takes no --frequency", while
  // --volume gives "unknown option".
  const GivenArguments given =
      ReadArguments(std::span(arguments).subspan(1), taken, [&](const std::string& name) {
        return IsOption(name) ? commandName + " takes no " + name
                              : "unknown option " + Quoted(name);
      });
  if (!given.positional.empty())
    throw ArgumentError("unexpected argument " + Quoted(given.positional.front()));

  // The channel, the frequency and the level are read in this order however they were typed, so of
  // several wrong ones the first in this order is reported.
  request.channel = ReadOneOrTwo("--channel", given.Required(commandName, "--channel"));
  if (tone) {
    // The text is kept as typed beside the number read from it. A sweep leaves both at their
    // defaults.
    request.frequencyText = given.Required(commandName, "--frequency");
    request.frequency = ReadOptionNumber("--frequency", request.frequencyText,
                                         device::LowestFrequency, HighestFrequency, " Hz");
  }
  // The limits passed in bound the value before the cast, so narrowing to 16 bits loses nothing.
  // The lower limit differs between the commands: by the help text a tone may have level 0, a
  // sweep starts at 1.
  request.level = static_cast<std::int16_t>(
      ReadOptionWhole("--level", given.Required(commandName, "--level"),
                      tone ? LowestToneLevel : LowestSweepLevel, HighestLevel, " dB"));
  // Each channel plays to the microphone of its number.
  request.microphone = request.channel;
  // Must follow the default microphone set above so that --mic can replace it: --channel 2 alone
  // analyses microphone 2, with --mic 1 it analyses microphone 1. The options already read above
  // match no branch here.
  for (const auto& [name, value] : given.options) {
    if (name == "--mic") request.microphone = ReadOneOrTwo(name, value);
    if (name == "--distortion") request.distortion = ReadDistortion(value);
    if (name == "--settle-ms")
      request.settleMs = ReadOptionWhole(name, value, 0, LongestSettleMs, " ms");
    if (name == "--format") request.format = ReadFormat(value);
    if (name == "--spectrum") request.spectrumFile = ReadFileName(name, value);
    if (name == "--program") request.programFile = ReadFileName(name, value);
    if (name == "--store") request.store = ReadFileName(name, value);
    if (name == "--correction") request.correction = ReadCorrectionOption(name, value);
  }
  // Waits until the loop is done because --mic may come after --correction. With --channel 1, a
  // correction for microphone 2 is refused unless --mic 2 is given as well.
  if (request.correction && request.correction->microphone != request.microphone)
    throw ArgumentError("--correction: microphone " +
                        conversions::IntToStr(request.correction->microphone) +
                        " is not the one analysed");
  return parsed;
}

// Also forms the first lines of HelpText, so a change here shows in both.
std::string UsageText() {
  return "usage: quorva-measure tone --channel 1|2 --frequency HZ --level DB [options]\n"
         "       quorva-measure sweep --channel 1|2 --level DB [options]\n"
         "       quorva-measure --help\n";
}

// Joined from raw strings with the usage, the command table and the default program's name put
// between them. The limits and defaults in the prose are typed by hand, so a change to a range
// constant, an option or an exit code has to be made here as well. The line break right after each
// opening bracket is part of the output and makes the blank lines.
std::string HelpText() {
  return UsageText() + std::string(R"(
Measures with the Quorva as the test module's window does, and prints the results.

Commands:
)") + CommandsText() +
         R"(
Options follow the command in any order, each at most once, as --name VALUE or --name=VALUE
(--level 80 and --level=80 are the same). A VALUE is taken as it stands: a number is written
without blanks before or after it, with a point for decimals. --help or -h anywhere shows this
text and measures nothing.

Options:
  --channel 1|2            the output channel (required)
  --frequency HZ           tone: its frequency, 250 to 12000 Hz (required)
  --level DB               the channel's level, a whole number of dB: 0 to 100 for tone, 1 to 100
                           for sweep (required); 90 dB and above play at full amplitude
  --mic 1|2                the microphone analysed (default: the channel's own)
  --distortion thd|tdc     tone: harmonic (THD, the default) or total distortion (TDC)
  --settle-ms N            the wait before a recording, and in a sweep also after it, in ms
                           (0 to 3600000; default 1000, the window's)
  --format text|csv|json   the output (default text); csv has a header line
  --spectrum FILE          tone: writes the level spectrum, bins 0 to 4096, as CSV
                           (frequency_hz,level_db_spl)
  --program FILE           the DSP program file (default: )" +
         device::CalibrationProgramName + R"( in the working directory)
  --store LOCATION         the results store whose latest passing calibrator check of the
                           microphone applies (default: quorva-results.sqlite in the working
                           directory, when it is there; without one the levels are uncalibrated)
  --correction MIC:FILE    the microphone's correction curve file, added to its levels
  --help                   this text

The DSP program file must be a regular file whose path is at most 255 bytes long. The spectrum
file must be a regular file or a new one in a folder that can be written, and none of the DSP
program file, the results store (and its -wal, -shm and -journal files) or the correction file;
all are checked before the device is touched. An earlier spectrum file under the name is removed
then, and the new one is written whole or not at all.

The tone is switched off and the device closed at the end, also when a signal ends the program
(Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the others that end a program), however many come.
A sweep shows its progress on standard error when that is a terminal.

Exit codes:
  0    measured
  1    the DSP program file or the spectrum file is refused (missing, not a regular file, the
       path too long, its folder missing or read-only), or the spectrum file or the output
       cannot be written
  2    a wrong command line, a correction file that cannot be read or is malformed, or a
       spectrum file that is a file the command reads or keeps (both named)
  3    a recording failed: the device reported no complete sample pair
  5    the results store cannot be read
  128+N  ended by signal N, the first one caught: 130 for Ctrl+C (SIGINT), 143 for SIGTERM,
       129 for SIGHUP, 131 for SIGQUIT, 141 for SIGPIPE
  127  (from the system, before the program runs) the device library QUORVADLL is missing
)";
}

CorrectionOption ReadCorrectionOption(std::string_view option, const std::string& text) {
  // Splits at the first colon only, so the file name may contain more of them: "1:a:b.txt" is
  // microphone 1 and the file "a:b.txt".
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos)
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not MIC:FILE");
  CorrectionOption correction;
  const std::string microphone = text.substr(0, colon);
  // Tested ahead of ReadOneOrTwo so that the message can speak of the part before the colon. An
  // empty part, as in ":curve.txt", is refused here too.
  if (microphone != "1" && microphone != "2")
    throw ArgumentError(std::string(option) + ": the microphone before the colon is 1 or 2, not " +
                        Quoted(microphone));
  correction.microphone = ReadOneOrTwo(option, microphone);
  correction.file = ReadFileName(option, text.substr(colon + 1));
  return correction;
}

}  // namespace measure
