/*
 * Carries out the production test commands. RunStationCommand parses the arguments, hands a run or
 * a mask to its function and turns what they throw into an exit code; calibrate goes to
 * RunCalibrateCommand. A run reads its plan, clears earlier outputs, opens the store, settles the
 * calibrations and only then opens the device, so a failure in an earlier step ends it with
 * nothing measured. A mask needs no device: it reads reports and writes one curve. Both give
 * CommandOutputs the files that their outputs must not replace.
 */
#include "measure/StationCommands.h"

#include <memory>

#include "measure/AppliedCalibration.h"
#include "measure/CalibrateCommand.h"
#include "measure/DeviceSession.h"
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/FileChecks.h"
#include "measure/Interrupt.h"
#include "measure/PlanRanges.h"
#include "measure/PlanRun.h"
#include "measure/RecordingAnalysis.h"
#include "measure/RunArguments.h"
#include "measure/RunOutputs.h"
#include "measure/StoreFiles.h"
#include "station/Mask.h"
#include "station/PlanReader.h"
#include "station/PlanRunner.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoreLocation.h"

namespace measure {

namespace {

constexpr const char* RunCommand = "run";
constexpr const char* MaskCommand = "mask";
constexpr const char* CalibrateCommand = "calibrate";
// A reference curve file is indented for a person to read.
constexpr int CurveIndent = 2;

constexpr std::string_view PlanRole = "test plan";
constexpr std::string_view CurveRole = "reference curve";
constexpr std::string_view MaskRole = "reference curve output";
constexpr std::string_view ReportRole = "report";

// Later locals are built from earlier ones, and destruction runs in reverse: the outputs and the
// measurement go before the device session, and the store goes after it. Keep the declarations in
// this order.
int RunPlanCommand(const RunRequest& request) {
  const station::Plan plan = station::ReadPlan(request.planFile, PlanRanges());
  // The store falls back to the same default here as in the Open call below, so the files
  // protected are those of the store that is opened.
  const CommandOutputs files(
      ReportFiles(request),
      RunFiles(request.store.value_or(store::DefaultStoreFile), plan, request.corrections));
  // Before anything can end the run without a verdict: an earlier unit's reports never stand
  // under this one's names.
  files.RemoveEarlier();
  // Opened before the device: a store that cannot be written fails the run unmeasured.
  const std::unique_ptr<store::ResultsStore> results = store::ResultsStore::Open(
      request.store.value_or(store::DefaultStoreFile), store::StoreAccess::Write, CaughtSignal);
  store::StoreRunObserver stored(*results);
  // Before the device too: a plan whose check is missing or stale is refused unmeasured.
  const MicrophoneCalibrations calibrations =
      PlanCalibrations(*results, plan, request.corrections, station::UtcNow());
  station::RunIdentity identity =
      PlanRunIdentity(plan, calibrations, request.serial, request.operatorName, request.station);
  // Large arrays, off the stack.
  const auto arrays = std::make_unique<RecordingArrays>();
  DeviceSession device(plan.programFile);
  identity.deviceLibraryVersion = DeviceLibraryVersion();
  // Taken anew once the device is open, so the time spent opening it does not count towards the
  // run. The calibrations were judged at an earlier moment.
  identity.startUtc = station::UtcNow();
  DeviceMeasurement measurement(device, *arrays, calibrations);
  RunOutputs outputs(request, stored, device, files);
  const station::RunResult run = station::RunPlan(
      plan, identity, measurement, outputs, {.stopOnFail = request.stopOnFail}, station::UtcNow);
  // An output failure outranks the verdict: a unit that passed still ends with the failure's exit
  // code.
  if (const std::optional<RunOutputFailure>& failure = outputs.Failure())
    return Ending(failure->exitCode, failure->message);
  return Ending(run.verdict == station::Verdict::Pass ? ExitMeasured : ExitUnitFailed);
}

int MaskCommandRun(const MaskRequest& request) {
  // The reports it reads, and what a run would: the store and the DSP program in the working
  // directory.
  std::vector<NamedFile> kept = StoreFiles(store::DefaultStoreFile);
  kept.push_back({ProgramFileToLoad(""), ProgramFileRole});
  for (const std::string& report : request.reports) kept.push_back({report, ReportRole});
  const CommandOutputs files({{request.outputFile, MaskRole}}, kept);
  const station::ReferenceCurve curve =
      station::MaskOfReports(request.reports, request.step, request.k, request.floorDb);
  // Reached only when MaskOfReports has returned, so a report that makes it throw leaves nothing
  // written here.
  files.Write({station::ReferenceCurveJson(curve).dump(CurveIndent) + "\n"});
  return Ending(ExitMeasured, {}, "");
}

}  // namespace

std::vector<NamedFile> RunFiles(const std::string& storeLocation, const station::Plan& plan,
                                const std::vector<CorrectionOption>& corrections) {
  // Empty for a PostgreSQL store, four files for an SQLite one. With SQLite, a plan with one curve
  // and no correction files gives 4 + 1 + 1 + 1 = 7 entries. A file named twice is listed twice.
  std::vector<NamedFile> files = StoreFiles(storeLocation);
  files.push_back({plan.file, PlanRole});
  files.push_back({plan.programFile, ProgramFileRole});
  for (const std::string& curve : plan.curveFiles) files.push_back({curve, CurveRole});
  for (const station::MicrophoneDemand& demand : plan.calibration)
    if (demand.correctionFile) files.push_back({*demand.correctionFile, CorrectionFileRole});
  for (const CorrectionOption& correction : corrections)
    files.push_back({correction.file, CorrectionFileRole});
  return files;
}

bool IsStationCommand(const std::vector<std::string>& arguments) {
  // calibrate counts too. The emptiness test comes first because front() on an empty vector is
  // undefined; a true result is also what lets RunStationCommand call front() and skip one
  // argument.
  return !arguments.empty() &&
         (arguments.front() == RunCommand || arguments.front() == MaskCommand ||
          arguments.front() == CalibrateCommand);
}

int RunStationCommand(const std::vector<std::string>& arguments) {
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (arguments.front() == CalibrateCommand) return RunCalibrateCommand(rest);
  // A signal before the device is opened names no device.
  std::string_view released;
  try {
    bool help = false;
    if (arguments.front() == RunCommand) {
      const RunRequest request = ParseRunArguments(rest, help);
      if (help) return HelpEnding(RunHelpText());
      // Set once the arguments are parsed: a command line error is reported with it empty, as is
      // any failure of a mask.
      released = DeviceReleased;
      return RunPlanCommand(request);
    }
    // Whatever is neither run nor calibrate is taken as mask, which holds only after
    // IsStationCommand has returned true.
    const MaskRequest request = ParseMaskArguments(rest, help);
    if (help) return HelpEnding(RunHelpText());
    return MaskCommandRun(request);
  } catch (const ArgumentError& error) {
    return WrongCommandLineEnding(error.what(), RunUsageText(), released);
  } catch (const station::PlanError& error) {
    return Ending(ExitBadArguments, error.what(), released);
  } catch (const station::PlanFileError& error) {
    return Ending(ExitDeviceFailure, error.what(), released);
  } catch (const store::StoreFailure& failure) {
    return Ending(ExitStoreFailure, failure.what(), released);
  } catch (const Interrupted&) {
    // Ending names the signal.
    return Ending(ExitMeasured, {}, released);
  } catch (const RecordingFailure& failure) {
    // Unwinding has already destroyed RunPlanCommand's device session when this handler runs, so
    // the message is made after the session has ended.
    return Ending(ExitRecordingFailed,
                  std::string(failure.what()) + "; the tone is off and the run has no verdict",
                  released);
  } catch (const DeviceFailure& failure) {
    return Ending(ExitDeviceFailure, failure.what(), released);
  } catch (const CalibrationFailure& failure) {
    return Ending(failure.ExitCode(), failure.what(), released);
  } catch (const OutputClash& clash) {
    return Ending(ExitBadArguments, clash.what(), released);
  } catch (const FileRefused& failure) {
    return Ending(ExitDeviceFailure, failure.what(), released);
  }
}

}  // namespace measure
