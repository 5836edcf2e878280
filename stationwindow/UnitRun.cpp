/*
 * Takes one unit from an open store to a verdict and its reports. Run opens the store, reads the
 * calibrations, opens the device and lets RunPlan drive the steps, with two wrappers passing steps
 * and readings on to the window's events. It then checks that the store kept the run, and only
 * after that writes the reports. RunUnit wraps Run and turns the exceptions it knows into an
 * ending. All of it, the events included, runs on the caller's thread.
 */
#include "stationwindow/UnitRun.h"

#include <memory>
#include <vector>

#include "measure/AppliedCalibration.h"
#include "measure/DeviceSession.h"
#include "measure/FileChecks.h"
#include "measure/Interrupt.h"
#include "measure/PlanRun.h"
#include "measure/RecordingAnalysis.h"
#include "measure/StationCommands.h"
#include "station/HtmlReport.h"
#include "station/JunitReport.h"
#include "station/PlanRunner.h"
#include "station/PointText.h"
#include "stationwindow/ReportNames.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoreRunObserver.h"

namespace stationwindow {

namespace {

constexpr std::string_view JunitRole = "JUnit file";
constexpr std::string_view HtmlRole = "HTML report";

// The store's observer, with the window told of each step.
class TellingObserver final : public station::RunObserver {
 public:
  // Both references must outlive the observer, which owns neither. The start and end of the run go
  // to the store alone, the start of a step to the window alone.
  TellingObserver(store::StoreRunObserver& store, UnitRunEvents& events)
      : store_(store), events_(events) {}
  void RunStarted(const station::RunIdentity& identity) override { store_.RunStarted(identity); }
  void StepStarted(std::int32_t index) override { events_.StepStarted(index); }
  void StepFinished(const station::StepResult& step) override {
    // The store comes first, so the window hears of a finished step only after the store's
    // observer has been given it.
    store_.StepFinished(step);
    events_.StepFinished(step);
  }
  void RunFinished(const station::RunResult& run) override { store_.RunFinished(run); }

 private:
  store::StoreRunObserver& store_;
  UnitRunEvents& events_;
};

// The device's measurement, with the window told of each reading.
class TellingMeasurement final : public station::Measurement {
 public:
  TellingMeasurement(station::Measurement& device, UnitRunEvents& events)
      : device_(device), events_(events) {}
  station::ToneReadings Tone(const station::ToneStep& step) override {
    // The reading is told after the device returns and is handed on unchanged; a measurement that
    // throws tells nothing.
    station::ToneReadings readings = device_.Tone(step);
    events_.Reading("level " + station::FigureText(readings.levelDbSpl) + " dB SPL, maximum at " +
                    station::FigureText(readings.maximumFrequencyHz) + " Hz, distortion " +
                    station::FigureText(readings.distortionPercent) + " %");
    return readings;
  }
  std::vector<double> Sweep(const station::SweepStep& step) override {
    std::vector<double> levels = device_.Sweep(step);
    std::string text = "sweep levels";
    for (const double level : levels) text += " " + station::FigureText(level);
    events_.Reading(text + " dB SPL");
    return levels;
  }

 private:
  station::Measurement& device_;
  UnitRunEvents& events_;
};

// Carries no run, so a caller cannot take a verdict from a station error.
UnitEnding StationError(const std::string& message) {
  return {UnitEndingKind::StationError, std::nullopt, message};
}

// Lists the JUnit file before the HTML report, each only if its folder is set. Run builds the
// texts in the same order, because names and texts are matched by position.
std::vector<measure::NamedFile> ReportOutputs(const StationSetup& setup,
                                              const station::RunIdentity& id) {
  const auto taken = [](const std::filesystem::path& path) {
    std::error_code unreadable;
    // symlink_status does not follow a link, so a link whose target is gone still counts as taken.
    // The error code keeps a failed lookup from throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, unreadable));
  };
  std::vector<measure::NamedFile> outputs;
  if (setup.junitFolder)
    outputs.push_back(
        {ReportPath(*setup.junitFolder, id.serial, id.startUtc, "xml", taken).string(), JunitRole});
  if (setup.reportFolder)
    outputs.push_back(
        {ReportPath(*setup.reportFolder, id.serial, id.startUtc, "html", taken).string(),
         HtmlRole});
  return outputs;
}

UnitEnding Run(const StationSetup& setup, const std::string& serial,
               const std::string& operatorName, UnitRunEvents& events) {
  const station::Plan& plan = setup.plan;
  // Opened before the device: a store that cannot be written fails the run unmeasured.
  const std::unique_ptr<store::ResultsStore> results = store::ResultsStore::Open(
      setup.storeLocation, store::StoreAccess::Write, measure::StopRequested);
  store::StoreRunObserver storing(*results);
  TellingObserver observer(storing, events);
  // Read before the device is opened, so a failure here ends the run with nothing measured.
  const measure::MicrophoneCalibrations calibrations =
      measure::PlanCalibrations(*results, plan, {}, station::UtcNow());
  station::RunIdentity identity =
      measure::PlanRunIdentity(plan, calibrations, serial, operatorName, setup.station);
  const auto arrays = std::make_unique<measure::RecordingArrays>();
  station::RunResult run;
  {
    measure::DeviceSession device(plan.programFile);
    // The version and the start are filled in once the device is open, and before RunPlan gets the
    // identity. The time spent opening the store and the device is thus not part of the run.
    identity.deviceLibraryVersion = measure::DeviceLibraryVersion();
    identity.startUtc = station::UtcNow();
    measure::DeviceMeasurement onDevice(device, *arrays, calibrations);
    TellingMeasurement measurement(onDevice, events);
    run = station::RunPlan(plan, identity, measurement, observer, {}, station::UtcNow);
    // Reached only when RunPlan returns; an exception skips it and leaves the session to its
    // destructor at the end of this block.
    device.Close();
  }
  // A run the store did not keep has no verdict for the line: nothing would show it passed.
  if (storing.Failure()) return StationError("the results store failed: " + *storing.Failure());
  UnitEnding ending{UnitEndingKind::Verdict, run, ""};
  // From here the verdict stands. These exceptions are caught here because RunUnit would turn them
  // into an abort or a station error, and the verdict would be lost.
  try {
    const measure::CommandOutputs files(ReportOutputs(setup, run.identity),
                                        measure::RunFiles(setup.storeLocation, plan, {}));
    std::vector<std::string> texts;
    if (setup.junitFolder) texts.push_back(station::JunitXml(run));
    if (setup.reportFolder) texts.push_back(station::HtmlPage(run));
    files.Write(texts);
  } catch (const measure::FileRefused& refused) {
    ending.message = std::string("the reports are not written: ") + refused.what();
  } catch (const measure::Interrupted&) {
    // The verdict is kept; only its reports were stopped.
    ending.message = "the reports are not written: the station was stopped";
  }
  return ending;
}

}  // namespace

// An interruption becomes Aborted without a message, and each failure type listed becomes a
// station error with its own text. An exception of another type passes through to the caller.
UnitEnding RunUnit(const StationSetup& setup, const std::string& serial,
                   const std::string& operatorName, UnitRunEvents& events) {
  try {
    return Run(setup, serial, operatorName, events);
  } catch (const measure::Interrupted&) {
    return {UnitEndingKind::Aborted, std::nullopt, ""};
  } catch (const store::StoreFailure& failure) {
    return StationError(failure.what());
  } catch (const measure::RecordingFailure& failure) {
    return StationError(failure.what());
  } catch (const measure::DeviceFailure& failure) {
    return StationError(failure.what());
  } catch (const measure::CalibrationFailure& failure) {
    return StationError(failure.what());
  } catch (const measure::FileRefused& failure) {
    return StationError(failure.what());
  }
}

}  // namespace stationwindow
