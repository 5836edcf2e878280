#include "measure/Arguments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

#include "conversions/Conversions.h"
#include "device/DeviceLibrary.h"
#include "device/ToneCommands.h"
#include "measure/MeasurementRanges.h"

namespace {

struct OptionSpec {
  std::string_view name;
  bool tone;
  bool sweep;
};

constexpr std::array<OptionSpec, 11> Options = {{
    {"--channel", true, true},
    {"--frequency", true, false},
    {"--level", true, true},
    {"--mic", true, true},
    {"--distortion", true, false},
    {"--settle-ms", true, true},
    {"--format", true, true},
    {"--spectrum", true, false},
    {"--program", true, true},
    {"--store", true, true},
    {"--correction", true, true},
}};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

const OptionSpec* FindOption(std::string_view name) {
  const auto* found = std::find_if(Options.begin(), Options.end(),
                                   [&](const OptionSpec& spec) { return spec.name == name; });
  return found == Options.end() ? nullptr : found;
}

// A number of the command line: a decimal real with nothing before or after it. The window's
// reading skips blanks before a number but not after it; here neither is part of a number.
double ReadNumber(std::string_view option, const std::string& text) {
  if (text.starts_with(' '))
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not a number");
  const DecimalReading reading = ReadDecimalNumber(text);
  if (!std::isfinite(reading.value))
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not a finite number");
  if (!reading.complete)
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not a number");
  return reading.value;
}

double ReadNumberInRange(std::string_view option, const std::string& text, double lowest,
                         double highest, std::string_view unit) {
  const double value = ReadNumber(option, text);
  if (value < lowest || value > highest) {
    throw ArgumentError(std::string(option) + ": " + text + " is outside " +
                        FormatFixed(lowest, 0) + " to " + FormatFixed(highest, 0) +
                        std::string(unit));
  }
  return value;
}

// A whole number from lowest to highest; the range is checked before wholeness, so that a text
// far outside it is named as such.
std::int32_t ReadWholeInRange(std::string_view option, const std::string& text, double lowest,
                              double highest, std::string_view unit) {
  const double value = ReadNumberInRange(option, text, lowest, highest, unit);
  if (value != std::trunc(value))
    throw ArgumentError(std::string(option) + ": " + text + " is not a whole number");
  return static_cast<std::int32_t>(value);
}

std::int16_t ReadOneOrTwo(std::string_view option, const std::string& text) {
  const double value = ReadNumber(option, text);
  if (value != 1 && value != 2)
    throw ArgumentError(std::string(option) + ": " + text + " is neither 1 nor 2");
  return static_cast<std::int16_t>(value);
}

analysis::DistortionKind ReadDistortion(const std::string& text) {
  if (text == "thd") return analysis::DistortionKind::Harmonic;
  if (text == "tdc") return analysis::DistortionKind::Total;
  throw ArgumentError("--distortion: " + Quoted(text) + " is neither thd nor tdc");
}

OutputFormat ReadFormat(const std::string& text) {
  if (text == "text") return OutputFormat::Text;
  if (text == "csv") return OutputFormat::Csv;
  if (text == "json") return OutputFormat::Json;
  throw ArgumentError("--format: " + Quoted(text) + " is none of text, csv and json");
}

std::string NonEmptyPath(std::string_view option, const std::string& text) {
  if (text.empty()) throw ArgumentError(std::string(option) + " needs a file name");
  return text;
}

// The options given, by name, each once; --name VALUE and --name=VALUE alike.
std::map<std::string, std::string> CollectOptions(const std::vector<std::string>& arguments,
                                                  MeasureCommand command,
                                                  std::string_view commandName) {
  std::map<std::string, std::string> given;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!argument.starts_with("--")) throw ArgumentError("unexpected argument " + Quoted(argument));
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionSpec* spec = FindOption(name);
    if (spec == nullptr) throw ArgumentError("unknown option " + Quoted(name));
    if (!(command == MeasureCommand::Tone ? spec->tone : spec->sweep))
      throw ArgumentError(std::string(commandName) + " takes no " + name);
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else {
      if (i + 1 == arguments.size()) throw ArgumentError(name + " needs a value");
      value = arguments[++i];
    }
    if (!given.emplace(name, value).second) throw ArgumentError(name + " is given twice");
  }
  return given;
}

const std::string& Required(const std::map<std::string, std::string>& given,
                            std::string_view commandName, const std::string& name) {
  const auto found = given.find(name);
  if (found == given.end()) throw ArgumentError(std::string(commandName) + " needs " + name);
  return found->second;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  if (std::any_of(arguments.begin(), arguments.end(),
                  [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    parsed.help = true;
    return parsed;
  }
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
  const std::map<std::string, std::string> given =
      CollectOptions(arguments, request.command, commandName);

  request.channel = ReadOneOrTwo("--channel", Required(given, commandName, "--channel"));
  if (tone) {
    request.frequencyText = Required(given, commandName, "--frequency");
    request.frequency = ReadNumberInRange("--frequency", request.frequencyText, LowestFrequency,
                                          HighestFrequency, " Hz");
  }
  request.level = static_cast<std::int16_t>(
      ReadWholeInRange("--level", Required(given, commandName, "--level"),
                       tone ? LowestToneLevel : LowestSweepLevel, HighestLevel, " dB"));
  // Each channel plays to the microphone of its number.
  request.microphone = request.channel;
  for (const auto& [name, value] : given) {
    if (name == "--mic") request.microphone = ReadOneOrTwo(name, value);
    if (name == "--distortion") request.distortion = ReadDistortion(value);
    if (name == "--settle-ms")
      request.settleMs = ReadWholeInRange(name, value, 0, LongestSettleMs, " ms");
    if (name == "--format") request.format = ReadFormat(value);
    if (name == "--spectrum") request.spectrumFile = NonEmptyPath(name, value);
    if (name == "--program") request.programFile = NonEmptyPath(name, value);
    if (name == "--store") request.store = NonEmptyPath(name, value);
    if (name == "--correction") request.correction = ReadCorrectionOption(name, value);
  }
  if (request.correction && request.correction->microphone != request.microphone)
    throw ArgumentError("--correction: microphone " + IntToStr(request.correction->microphone) +
                        " is not the one analysed");
  return parsed;
}

std::string UsageText() {
  return "usage: quorva-measure tone --channel 1|2 --frequency HZ --level DB [options]\n"
         "       quorva-measure sweep --channel 1|2 --level DB [options]\n"
         "       quorva-measure --help\n";
}

std::string HelpText() {
  return UsageText() + std::string(R"(
Measures with the Quorva as the test module's window does, and prints the results.

Commands:
  tone     plays a tone on one channel, waits, records once and prints the window's readout
           lines: the distortion line, the summary line and the readout of the tone's bin
  sweep    plays the window's eleven frequencies from 250 Hz to 10000 Hz in turn, records once
           at each and prints the window's results table: the level at the bin nearest each
           frequency and its difference from the set level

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
  --program FILE           the DSP program file (default: )") +
         CalibrationProgramName + R"( in the working directory)
  --store LOCATION         the results store whose latest passing calibrator check of the
                           microphone applies (default: quorva-results.sqlite in the working
                           directory, when it is there; without one the levels are uncalibrated)
  --correction MIC:FILE    the microphone's correction curve file, added to its levels
  --help                   this text

The DSP program file must be a regular file whose path is at most 255 bytes long. The spectrum
file must be a regular file or a new one, not the DSP program file; both are checked before the
device is touched.

The tone is switched off and the device closed at the end, also when a signal ends the program
(Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the others that end a program), however many come.
A sweep shows its progress on standard error when that is a terminal.

Exit codes:
  0    measured
  1    the DSP program file or the spectrum file is refused (missing, not a regular file, the
       path too long, the one the other), or the spectrum file or the output cannot be written
  2    a wrong command line, or a correction file that cannot be read or is malformed
  3    a recording failed: the device reported no complete sample pair
  5    the results store cannot be read
  128+N  ended by signal N, the first one caught: 130 for Ctrl+C (SIGINT), 143 for SIGTERM,
       129 for SIGHUP, 131 for SIGQUIT, 141 for SIGPIPE
  127  (from the system, before the program runs) the device library QUORVADLL is missing
)";
}

CorrectionOption ReadCorrectionOption(std::string_view option, const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos)
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not MIC:FILE");
  CorrectionOption correction;
  correction.microphone = ReadOneOrTwo(option, text.substr(0, colon));
  correction.file = NonEmptyPath(option, text.substr(colon + 1));
  return correction;
}

double ReadOptionNumber(std::string_view option, const std::string& text, double lowest,
                        double highest, std::string_view unit) {
  return ReadNumberInRange(option, text, lowest, highest, unit);
}
