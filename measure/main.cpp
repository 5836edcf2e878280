// quorva-measure: the test module's tone measurement and sweep from a command line, with the
// window's readouts as text, CSV or JSON. The exit codes are in ExitCodes.h and --help.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "conversions/Conversions.h"
#include "measure/AppliedCalibration.h"
#include "measure/Arguments.h"
#include "measure/DeviceSession.h"
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/FileChecks.h"
#include "measure/Interrupt.h"
#include "measure/Output.h"
#include "measure/Progress.h"
#include "measure/RecordingAnalysis.h"
#include "measure/ResultsCommands.h"
#include "measure/SweepMeasurement.h"
#include "measure/ToneMeasurement.h"
#if defined(QUORVA_STATION_COMMANDS)
#include "measure/CheckCommand.h"
#include "measure/StationCommands.h"
#endif
#if defined(QUORVA_LINE_VIEW)
#include "measure/ServeCommand.h"
#include "measure/ServeModule.h"
#endif

namespace measure {

namespace {

constexpr const char* SpectrumFileRole = "spectrum file";

int Measure(MeasureRequest request) {
  // The files are checked before the device is touched.
  request.programFile = ProgramFileToLoad(request.programFile.value_or(""));
  std::vector<NamedFile> kept = CalibrationFilesOf(request);
  kept.push_back({*request.programFile, ProgramFileRole});
  std::vector<NamedFile> outputs;
  if (request.spectrumFile) outputs.push_back({*request.spectrumFile, SpectrumFileRole});
  const CommandOutputs files(std::move(outputs), kept);
  StopIfInterrupted();
  // A tone that ends without its reading leaves no earlier spectrum under the name.
  files.RemoveEarlier();
  // Large arrays, off the stack.
  const auto arrays = std::make_unique<RecordingArrays>();
  // Read before the device is opened.
  const MeasurementCalibration calibration = MeasurementCalibrationOf(request);
  if (request.command == MeasureCommand::Tone) {
    const ToneReading reading = MeasureTone(request, *arrays, calibration.microphone);
    StopIfInterrupted();
    if (request.spectrumFile) files.Write({SpectrumCsv(arrays->spectrum)});
    PrintTone(std::cout, request, reading, calibration);
  } else {
    std::vector<analysis::SweepEntry> entries;
    {
      ProgressLine progress;
      entries = MeasureSweep(request, *arrays, [&](std::int32_t step, double frequency) {
        progress.Show("sweep step " + conversions::IntToStr(step) + " of " +
                      conversions::IntToStr(analysis::SweepSteps) + ": " +
                      conversions::FormatFixed(frequency, 0) + " Hz");
      });
    }
    StopIfInterrupted();
    CorrectSweep(calibration.microphone, entries);
    PrintSweep(std::cout, request, entries, calibration);
  }
  std::cout.flush();
  if (!std::cout) return Ending(ExitDeviceFailure, "the results cannot be written");
  return Ending(ExitMeasured);
}

// The command line after the program's name; returns the exit code.
int Run(const std::vector<std::string>& arguments) {
#if defined(QUORVA_STATION_COMMANDS)
  // The production test's commands have options and exit codes of their own.
  if (IsStationCommand(arguments)) return RunStationCommand(arguments);
  if (IsCheckCommand(arguments)) return RunCheckCommand({arguments.begin() + 1, arguments.end()});
#endif
#if defined(QUORVA_LINE_VIEW)
  if (IsServeCommand(arguments)) return RunServeModule(arguments);
#endif
  // The results store's queries: a command line of their own, no device.
  if (IsResultsCommandLine(arguments)) return RunResultsCommand(arguments);
  ParsedCommandLine parsed;
  try {
    parsed = ParseCommandLine(arguments);
  } catch (const ArgumentError& error) {
    return WrongCommandLineEnding(error.what(), UsageText(), "");
  }
  if (parsed.help) return HelpEnding(HelpText());
  try {
    return Measure(parsed.request);
  } catch (const Interrupted&) {
    // Ending names the signal.
    return Ending(ExitMeasured);
  } catch (const RecordingFailure& failure) {
    return Ending(ExitRecordingFailed, std::string(failure.what()) + "; the tone is off");
  } catch (const DeviceFailure& failure) {
    return Ending(ExitDeviceFailure, failure.what());
  } catch (const OutputClash& clash) {
    return Ending(ExitBadArguments, clash.what());
  } catch (const FileRefused& failure) {
    return Ending(ExitDeviceFailure, failure.what());
  } catch (const CalibrationFailure& failure) {
    return Ending(failure.ExitCode(), failure.what());
  }
}

}  // namespace

}  // namespace measure

int main(int argc, char** argv) {
  // First, so that no signal finds the default that would end the program with the tone on.
  measure::CatchInterrupts();
  return measure::Run({argv + (argc > 0 ? 1 : 0), argv + argc});
}
