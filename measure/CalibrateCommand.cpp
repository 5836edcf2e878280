/*
 * Turns recordings of a sound calibrator into a stored calibration record for one microphone.
 * RunCalibrateCommand parses the arguments into a CalibrateRequest, Calibrate checks the program
 * file and opens the store, and CheckAndKeepCalibrator records the spectra, has
 * station::CheckCalibrator judge them and adds the result to the store. The check is printed after
 * it is stored, so a refused one is reported in full before its exit code is returned. Failures
 * travel as exceptions up to RunCalibrateCommand, which maps each caught type to an exit code,
 * while DeviceSession closes the device on the way.
 */
#include "measure/CalibrateCommand.h"

#include <array>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "analysis/Constants.h"
#include "conversions/Conversions.h"
#include "measure/DeviceSession.h"
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/FileChecks.h"
#include "measure/Interrupt.h"
#include "measure/MeasurementRanges.h"
#include "measure/OptionReader.h"
#include "measure/Output.h"
#include "measure/RecordingAnalysis.h"
#include "measure/RunArguments.h"
#include "station/CalibrationText.h"
#include "station/PlanRunner.h"
#include "station/calibration/CalibratorCheck.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoreLocation.h"

namespace measure {

namespace {

// An offset limit above this would pass a microphone that reads nothing like it should.
constexpr double WidestOffsetLimitDb = 20.0;
// Keeps the limit above zero, where a microphone would need an exact match to its reference to
// pass.
constexpr double NarrowestOffsetLimitDb = 0.01;
// Bounds memory as well as time: RecordSpectra holds one full spectrum per reading until all are
// judged.
constexpr int MostReadings = 100;
constexpr int FigureDecimals = 3;
// What a signal's message adds: no tone was played.
constexpr std::string_view CheckReleased = ": the device is closed and no check is kept";

// The array size is the number of options and has to grow with the list: one entry too many does
// not compile, and one too few leaves a spec with an empty name.
constexpr std::array<OptionSpec, 11> CalibrateOptions = {{
    {"--mic"},
    {"--reference-level"},
    {"--frequency"},
    {"--calibrator-serial"},
    {"--operator"},
    {"--station"},
    {"--store"},
    {"--offset-limit"},
    {"--readings"},
    {"--program"},
    {"--format"},
}};

// Settings not given on the command line keep the defaults of CalibratorCheckSettings. The two
// optional names stay empty until Calibrate picks the default store and program file.
struct CalibrateRequest {
  station::CalibratorCheckSettings settings;
  int readings = DefaultCalibratorReadings;
  std::optional<std::string> store;
  std::optional<std::string> programFile;
  OutputFormat format = OutputFormat::Text;
};

std::string Usage() {
  return "usage: quorva-measure calibrate --mic 1|2 --reference-level DB [--frequency HZ]\n"
         "                                [--calibrator-serial TEXT] [--operator TEXT]\n"
         "                                [--station TEXT] [--store LOCATION]\n"
         "                                [--offset-limit DB] [--readings N] [--program FILE]\n"
         "                                [--format text|json]\n";
}

// The figures in this text are typed out, not built from constants such as
// DefaultCalibratorReadings, so a changed constant needs the text changed by hand.
std::string Help() {
  return Usage() + R"(
With a sound calibrator on the microphone and no tone playing, records N times (default 5, at
least 3), finds the calibrator's tone within 4 bins of its frequency (default 1000 Hz) and
reports the level read, its spread and the offset (the reference level minus the level read),
which every later tone, sweep and run adds to the microphone's levels. The check is kept in the
results store (--store, default quorva-results.sqlite in the working directory), passing or not:
a refused check with its reason and no offset. `quorva-measure calibrations list` shows the checks.

It is refused when a recording holds no tone near the frequency, when the readings spread more
than 0.1 dB, or when the offset is larger than --offset-limit (default 3 dB: a microphone that far
off is broken, not uncalibrated).

Exit codes:
  0    the check passes and is kept
  1    the DSP program file is missing
  2    a wrong command line
  3    a recording failed: the device reported no complete sample pair
  5    the results store cannot be opened or written
  6    the check is refused (and kept as refused)
  128+N  ended by signal N, the first one caught (130 for Ctrl+C, 143 for SIGTERM): the device
       is closed and no check is kept
)";
}

// Sets `help` and returns a default request when help is asked for, before the required options
// are looked for. The caller has to test `help` first, since that request has not been filled in.
CalibrateRequest ParseCalibrateArguments(const std::vector<std::string>& arguments, bool& help) {
  CalibrateRequest request;
  help = HelpAsked(arguments);
  if (help) return request;
  const GivenArguments given = ReadCommandArguments(arguments, CalibrateOptions, "calibrate");
  if (!given.positional.empty())
    throw ArgumentError("calibrate takes no argument '" + given.positional.front() + "'");
  // Runs before any value is read, so a missing option is reported ahead of a malformed one, and
  // --mic ahead of --reference-level.
  for (const char* required : {"--mic", "--reference-level"})
    if (!given.options.contains(required))
      throw ArgumentError(std::string("calibrate needs ") + required);
  station::CalibratorCheckSettings& settings = request.settings;
  // Visits just the options given, so the others keep their defaults. An option added to
  // CalibrateOptions also needs its own test here, or it is accepted and has no effect.
  for (const auto& [name, value] : given.options) {
    if (name == "--mic") {
      settings.microphone = ReadOneOrTwo(name, value);
    }
    if (name == "--reference-level")
      settings.referenceLevelDb =
          ReadOptionNumber(name, value, LowestReferenceDb, HighestReferenceDb, " dB");
    if (name == "--frequency")
      settings.frequencyHz =
          ReadOptionNumber(name, value, device::LowestFrequency, HighestCalibratorHz, " Hz");
    if (name == "--calibrator-serial") settings.calibratorSerial = PersonText(name, value);
    if (name == "--operator") settings.operatorName = PersonText(name, value);
    if (name == "--station") settings.station = PersonText(name, value);
    if (name == "--store") request.store = ReadFileName(name, value);
    // The limit is what the offset is judged against: with a 94 dB reference and a level read of
    // 90 dB the offset is 4 dB, which the default limit of 3 dB refuses and a limit of 5 dB
    // admits.
    if (name == "--offset-limit")
      settings.offsetLimitDb =
          ReadOptionNumber(name, value, NarrowestOffsetLimitDb, WidestOffsetLimitDb, " dB");
    if (name == "--readings") {
      request.readings =
          ReadOptionWhole(name, value, station::LeastCalibratorReadings, MostReadings, "");
    }
    if (name == "--program") request.programFile = ReadFileName(name, value);
    if (name == "--format") request.format = ReadTextOrJsonFormat(value);
  }
  return request;
}

// The level spectra of `count` recordings of the microphone, the device opened for them with
// the calibration program and no tone sent.
std::vector<std::vector<double>> RecordSpectra(std::int32_t microphone, int count,
                                               const std::string& programFile) {
  // One set of arrays serves all recordings, so each spectrum is copied out before the next
  // recording overwrites it. It is allocated before the device is opened.
  const auto arrays = std::make_unique<RecordingArrays>();
  std::vector<std::vector<double>> spectra;
  DeviceSession device(programFile);
  for (int i = 0; i < count; ++i) {
    // A signal is acted on between recordings, not within one. The exception drops the spectra
    // taken so far, and the session's destructor closes the device.
    StopIfInterrupted();
    RecordAndAnalyse(*arrays, static_cast<std::int16_t>(microphone));
    // Takes bins 0 to HighestBin inclusive, hence the + 1, so that an index into the copy is the
    // bin number.
    spectra.emplace_back(arrays->spectrum.begin(),
                         arrays->spectrum.begin() + analysis::HighestBin + 1);
  }
  // Closed here rather than by the destructor, so the device is released before the readings are
  // judged and stored. No channel was switched on, so closing sends no tone command either.
  device.Close();
  return spectra;
}

std::string Figure(double x) { return conversions::FormatFixed(x, FigureDecimals); }

// Short fixed names for programs that read the JSON; the sentence for people goes out separately
// as "message". The empty string after the switch is reached only by a value outside the three
// cases.
const char* RefusalName(station::CalibrationRefusal refusal) {
  switch (refusal) {
    case station::CalibrationRefusal::NoTone:
      return "no_tone";
    case station::CalibrationRefusal::Spread:
      return "spread";
    case station::CalibrationRefusal::Offset:
      return "offset";
  }
  return "";
}

// Figures that rest on the readings are printed only when there are readings, and the offset only
// when the record holds one, so a refused check does not show a number that could be taken for a
// result.
void PrintText(std::ostream& out, const station::CalibratorCheck& check) {
  const station::CalibrationRecord& record = check.record;
  out << "Calibrator check " << record.id << " of microphone " << record.microphone << ": "
      << (record.passed ? "PASS" : "REFUSED") << '\n'
      << "  checked     " << record.checkedAtUtc << '\n'
      << "  reference   " << Figure(record.referenceLevelDb) << " dB SPL at "
      << NumberText(record.frequencyHz) << " Hz\n";
  // With no readings there is no mean or spread to show, so the reason for the refusal takes their
  // place and the report ends.
  if (record.readings.empty()) {
    out << "  readings    none: " << check.record.refusal << '\n';
    return;
  }
  out << "  readings   ";
  for (double reading : record.readings) out << ' ' << Figure(reading);
  out << " dB SPL\n"
      << "  level read  " << Figure(check.meanReadingDb) << " dB SPL\n"
      << "  spread      " << Figure(check.spreadDb) << " dB\n"
      << "  offset      "
      << (record.offsetDb ? Figure(*record.offsetDb) + " dB"
                          : std::string("none: the check is refused"))
      << '\n';
}

// Writes the same keys whatever the outcome: a figure that does not exist is null instead of being
// left out, so a reader can rely on each key being there.
void PrintJson(std::ostream& out, const station::CalibratorCheck& check) {
  const station::CalibrationRecord& record = check.record;
  const bool read = !record.readings.empty();
  // The ordered type keeps the keys as listed. Each entry must stay a pair that starts with a
  // string, as the library otherwise builds an array instead of an object.
  const nlohmann::ordered_json object = {
      {"check", record.id},
      {"microphone", record.microphone},
      {"checked_at_utc", record.checkedAtUtc},
      {"reference_level_db", record.referenceLevelDb},
      {"frequency_hz", record.frequencyHz},
      {"readings_db_spl", record.readings},
      {"level_read_db_spl", read ? nlohmann::ordered_json(check.meanReadingDb) : nullptr},
      {"spread_db", read ? nlohmann::ordered_json(check.spreadDb) : nullptr},
      {"offset_db", record.offsetDb ? nlohmann::ordered_json(*record.offsetDb) : nullptr},
      {"calibrator_serial", record.calibratorSerial},
      {"operator", record.operatorName},
      {"station", record.station},
      {"passed", record.passed},
      {"refusal", check.refusal ? nlohmann::ordered_json(RefusalName(*check.refusal)) : nullptr},
      {"message", check.record.refusal}};
  // The -1 puts the object on one line, and false leaves non-ASCII text unescaped. With `replace`,
  // invalid UTF-8 in a text becomes the replacement character; the default handler would throw
  // after the check was already stored.
  out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

// The steps run from cheapest to undo to hardest: file check, store, device, stored record,
// report. A failure in an early step leaves the later ones untouched.
int Calibrate(const CalibrateRequest& request) {
  const std::string programFile = ProgramFileToLoad(request.programFile.value_or(""));
  // Refuses a missing program file before the store is opened; DeviceSession checks it again just
  // before loading.
  CheckFileToRead({programFile, ProgramFileRole});
  // Opened before the device: a check that cannot be kept is not made.
  const std::unique_ptr<store::ResultsStore> results = store::ResultsStore::Open(
      request.store.value_or(store::DefaultStoreFile), store::StoreAccess::Write, CaughtSignal);
  // Comes before the first recording, so that a stop during the check is seen by StopIfInterrupted
  // and by Ending. Ctrl+C, signal 2, then ends with 128 + 2 = 130.
  CatchInterrupts();
  const station::CalibratorCheck check =
      CheckAndKeepCalibrator(*results, request.settings, request.readings, programFile);
  if (request.format == OutputFormat::Json)
    PrintJson(std::cout, check);
  else
    PrintText(std::cout, check);
  // Flushed first because a full disk or closed pipe may show only when the buffer is written. The
  // check is already in the store by now, so a failure here loses the report and not the record.
  std::cout.flush();
  if (!std::cout) return Ending(ExitDeviceFailure, "the results cannot be written");
  // The report has gone to standard output; this adds the reason on standard error and the exit
  // code that tells a script the check was refused.
  if (check.refusal)
    return Ending(ExitCalibrationRefused,
                  "calibrator check " + std::to_string(check.record.id) +
                      " refused (kept as refused): " + check.record.refusal);
  return Ending(ExitMeasured);
}

}  // namespace

// Takes the settings by value because it fills in the time itself. A throw while recording leaves
// before AddCalibration, which is why an interrupted or failed check is not stored.
station::CalibratorCheck CheckAndKeepCalibrator(store::ResultsStore& results,
                                                station::CalibratorCheckSettings settings,
                                                int readings, const std::string& programFile) {
  const std::vector<std::vector<double>> spectra =
      RecordSpectra(settings.microphone, readings, programFile);
  // Read after the last recording, so the record carries the time the readings ended, not the time
  // the command started.
  settings.checkedAtUtc = station::UtcNow();
  station::CalibratorCheck check = station::CheckCalibrator(spectra, settings);
  // The id exists only once the store has added the record, so the returned check is completed
  // here for the report and the refusal message.
  check.record.id = results.AddCalibration(check.record);
  return check;
}

// No exception type listed below gets past this function. For Interrupted the code passed to
// Ending is a mere placeholder, since the caught signal's own code replaces it.
int RunCalibrateCommand(const std::vector<std::string>& arguments) {
  try {
    bool help = false;
    const CalibrateRequest request = ParseCalibrateArguments(arguments, help);
    if (help) return HelpEnding(Help());
    return Calibrate(request);
  } catch (const ArgumentError& error) {
    // Nothing has been opened when the arguments are wrong, so a signal's message has nothing to
    // add about the device.
    return WrongCommandLineEnding(error.what(), Usage(), "");
  } catch (const store::StoreFailure& failure) {
    return Ending(ExitStoreFailure, failure.what(), CheckReleased);
  } catch (const Interrupted&) {
    // Ending names the signal.
    return Ending(ExitMeasured, {}, CheckReleased);
  } catch (const RecordingFailure& failure) {
    return Ending(ExitRecordingFailed, std::string(failure.what()) + "; no check is kept",
                  CheckReleased);
  } catch (const DeviceFailure& failure) {
    return Ending(ExitDeviceFailure, failure.what(), CheckReleased);
  } catch (const FileRefused& failure) {
    return Ending(ExitDeviceFailure, failure.what(), CheckReleased);
  }
}

}  // namespace measure
