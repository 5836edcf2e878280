/*
 * Runs one calibrator check from start to end and folds the outcome into a single value for the
 * window. It checks the program file, opens the store, then measures and keeps the check, in that
 * order. The failures it names become an ending without a check and with a message; other
 * exceptions pass to the caller.
 */
#include "stationwindow/GuidedCheck.h"

#include <memory>

#include "measure/CalibrateCommand.h"
#include "measure/DeviceSession.h"
#include "measure/FileChecks.h"
#include "measure/Interrupt.h"
#include "measure/RecordingAnalysis.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"

namespace stationwindow {

GuidedCheckEnding RunGuidedCheck(const std::string& storeLocation,
                                 const station::CalibratorCheckSettings& settings,
                                 const std::string& programFile) {
  try {
    measure::CheckFileToRead({programFile, measure::ProgramFileRole});
    // Opened before the device: a check that cannot be kept is not made.
    const std::unique_ptr<store::ResultsStore> results =
        store::ResultsStore::Open(storeLocation, store::StoreAccess::Write, measure::StopRequested);
    GuidedCheckEnding ending{
        measure::CheckAndKeepCalibrator(*results, settings, measure::DefaultCalibratorReadings,
                                        programFile),
        ""};
    // A refused check is no exception: it comes back with its record and a message. Callers
    // therefore have to look at the refusal too, not just at whether a check is present.
    if (ending.check->refusal)
      ending.message = "check " + std::to_string(ending.check->record.id) +
                       " refused (kept as refused): " + ending.check->record.refusal;
    return ending;
  } catch (const measure::Interrupted&) {
    return {std::nullopt, "stopped: no check is kept"};
  } catch (const store::StoreFailure& failure) {
    return {std::nullopt, failure.what()};
  } catch (const measure::RecordingFailure& failure) {
    return {std::nullopt, std::string(failure.what()) + "; no check is kept"};
  } catch (const measure::DeviceFailure& failure) {
    return {std::nullopt, failure.what()};
  } catch (const measure::FileRefused& failure) {
    return {std::nullopt, failure.what()};
  }
}

}  // namespace stationwindow
