/*
 * Gathers what adjusts the measured levels of each microphone: a calibrator check from the results
 * store and a correction curve from a file. A tone or sweep goes through MeasurementCalibrationOf,
 * a plan through PlanCalibrations, which builds on PlanCorrections; both read the correction files
 * before they ask the store for checks. A CorrectionFileError or StoreFailure caught on the way
 * becomes a CalibrationFailure with the exit code to end with. AppliedChecks and
 * AppliedCorrections then pick out of the result what a run's record names.
 */
#include "measure/AppliedCalibration.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "conversions/Conversions.h"
#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"
#include "measure/StoreFiles.h"
#include "station/CalibrationText.h"
#include "station/UtcTime.h"
#include "station/calibration/CorrectionCurve.h"
#include "station/calibration/LevelCorrection.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoreLocation.h"

namespace measure {

namespace {

constexpr double SecondsPerHour = 3600.0;

// The correction file's curve, for the microphone's levels; refused with its line number.
void AddCorrection(MicrophoneCalibration& calibration, std::int32_t microphone,
                   const std::string& file) {
  std::shared_ptr<const station::CorrectionCurve> curve;
  try {
    curve = std::make_shared<const station::CorrectionCurve>(station::ReadCorrectionFile(file));
  } catch (const station::CorrectionFileError& error) {
    throw CalibrationFailure(ExitBadArguments, error.what());
  }
  // The hash, the kept text and the curve applied all come from the one object read above, so they
  // agree even if the file changes later.
  calibration.correction = station::CorrectionUse{microphone, file, curve->sha256};
  calibration.correctionText = curve->text;
  calibration.correctionDb = station::CurveCorrection(curve);
}

// The microphone's latest passing check, with its time, or the latest not from the future.
std::optional<station::CalibrationRecord> LatestCheck(
    store::ResultsStore& results, std::int32_t microphone,
    std::optional<std::chrono::sys_seconds> notFromTheFutureAt) {
  // An empty time selects the overload that returns the latest check whatever its date; the caller
  // must then judge the date itself, as RequireCheck does.
  try {
    return notFromTheFutureAt ? results.LatestPassingCheck(microphone, *notFromTheFutureAt)
                              : results.LatestPassingCheck(microphone);
  } catch (const store::StoreFailure& failure) {
    throw CalibrationFailure(ExitStoreFailure, failure.what());
  }
}

std::string MicrophoneName(std::int32_t microphone) {
  return "microphone " + std::to_string(microphone);
}

// Refuses the run unless `check` is there, no older than the plan allows and not from the future.
void RequireCheck(const std::optional<station::CalibrationRecord>& check,
                  const station::CheckAgeLimit& limit, std::int32_t microphone,
                  const std::optional<std::chrono::sys_seconds>& now,
                  const std::string& storeName) {
  // The common start of every refusal below. It ends with the command that would mend the matter,
  // for microphone 2 "(quorva-measure calibrate --mic 2)".
  const std::string needs = MicrophoneName(microphone) +
                            " needs a passing calibrator check no older than " + limit.Text() +
                            " (quorva-measure calibrate --mic " + std::to_string(microphone) + ")";
  // Must stay first, since all that follows dereferences the check.
  if (!check)
    throw CalibrationFailure(ExitCalibrationRequired,
                             needs + ": the results store " + storeName + " holds none");
  const std::optional<std::chrono::sys_seconds> checked =
      station::ParseUtcText(check->checkedAtUtc);
  // Without both times no age can be worked out, so the run is refused and no age is assumed.
  if (!checked || !now)
    throw CalibrationFailure(
        ExitCalibrationRequired,
        needs + ": the time of its latest, check " + std::to_string(check->id) + ", does not read");
  // Signed: positive for a check in the past, negative for one ahead of now. A check dated 12:00
  // when now is 10:00 gives -7200, which the message below turns into 2.0 hours from now.
  const double ageSeconds = static_cast<double>((*now - *checked).count());
  // Tested before the age limit because a negative age would slip under it. A check ahead by no
  // more than CheckClockSkew is let through to the limit as the work of clocks that differ
  // slightly.
  if (*checked > *now + store::CheckClockSkew)
    throw CalibrationFailure(ExitCalibrationRequired,
                             needs + ": its latest, " + station::CheckText(*check) + ", is dated " +
                                 conversions::FormatFixed(-ageSeconds / SecondsPerHour, 1) +
                                 " hours from now, in the future: a clock is wrong, and its age "
                                 "is not known");
  // An age equal to the limit still passes: with a limit of 24 hours, 86400 seconds is accepted
  // and 86401 is refused.
  if (ageSeconds > limit.Seconds())
    throw CalibrationFailure(ExitCalibrationRequired,
                             needs + ": its latest, " + station::CheckText(*check) + ", is " +
                                 conversions::FormatFixed(ageSeconds / SecondsPerHour, 1) +
                                 " hours old");
}

}  // namespace

MeasurementCalibration MeasurementCalibrationOf(const MeasureRequest& request) {
  MeasurementCalibration calibration;
  const std::int32_t microphone = request.microphone;
  // Comes before the store, so a correction file that cannot be used ends the command before the
  // store is opened.
  if (request.correction) {
    AddCorrection(calibration.microphone, microphone, request.correction->file);
    calibration.stated = true;
  }
  // Receives the error so that symlink_status does not throw; it is not looked at, because the
  // returned type decides. Only not_found returns early, and every other outcome goes on to Open,
  // which can then report what is wrong.
  std::error_code unreadable;
  // Reading creates no store: without one in the working directory the levels are as read. A
  // name there that is no store (a dangling link, a loop of links) is the store's failure.
  if (!request.store &&
      std::filesystem::symlink_status(store::DefaultStoreFile, unreadable).type() ==
          std::filesystem::file_type::not_found)
    return calibration;
  // The store object lives only inside this block, so it is released before the function returns.
  // The catch below turns a StoreFailure of Open into a CalibrationFailure; LatestCheck does that
  // for its own query.
  try {
    const std::unique_ptr<store::ResultsStore> results = store::ResultsStore::Open(
        request.store.value_or(store::DefaultStoreFile), store::StoreAccess::Read, CaughtSignal);
    // Flooring the clock to whole seconds never yields a time ahead of it. The check stays empty
    // when the store has none that fits.
    calibration.microphone.check =
        LatestCheck(*results, microphone,
                    std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
  } catch (const store::StoreFailure& failure) {
    throw CalibrationFailure(ExitStoreFailure, failure.what());
  }
  // Set once the store has been read, even if it gave no check; the early return above leaves it
  // as the correction set it.
  calibration.stated = true;
  return calibration;
}

std::vector<NamedFile> CalibrationFilesOf(const MeasureRequest& request) {
  // The default name is listed even when no store is there, so the result does not depend on what
  // the directory holds.
  std::vector<NamedFile> files = StoreFiles(request.store.value_or(store::DefaultStoreFile));
  if (request.correction) files.push_back({request.correction->file, CorrectionFileRole});
  return files;
}

MicrophoneCalibrations PlanCorrections(const station::Plan& plan,
                                       const std::vector<CorrectionOption>& corrections) {
  MicrophoneCalibrations calibrations;
  // Only measured microphones are visited; the entries of the others stay empty, and their files
  // in the plan are not read. Numbers start at 1 and the arrays at 0, hence the index.
  for (std::int32_t microphone : station::MeasuredMicrophones(plan)) {
    const std::size_t index = static_cast<std::size_t>(microphone - 1);
    // The plan's file is the starting value and a command line entry for the same microphone
    // replaces it, so a replaced file is never opened. If several entries name one microphone, the
    // last counts.
    std::optional<std::string> correction = plan.calibration[index].correctionFile;
    for (const CorrectionOption& given : corrections)
      if (given.microphone == microphone) correction = given.file;
    if (correction) AddCorrection(calibrations[index], microphone, *correction);
  }
  // By now each measured microphone named on the command line has its correction, so an empty one
  // means that the plan does not measure it. The microphone must be from 1 to MicrophoneCount,
  // because the index is not checked.
  for (const CorrectionOption& given : corrections)
    if (!calibrations[static_cast<std::size_t>(given.microphone - 1)].correction)
      throw CalibrationFailure(ExitBadArguments, "--correction: the plan measures no " +
                                                     MicrophoneName(given.microphone));
  return calibrations;
}

MicrophoneCalibrations PlanCalibrations(store::ResultsStore& results, const station::Plan& plan,
                                        const std::vector<CorrectionOption>& corrections,
                                        const std::string& nowUtc) {
  MicrophoneCalibrations calibrations = PlanCorrections(plan, corrections);
  const std::optional<std::chrono::sys_seconds> now = station::ParseUtcText(nowUtc);
  for (std::int32_t microphone : station::MeasuredMicrophones(plan)) {
    const std::size_t index = static_cast<std::size_t>(microphone - 1);
    MicrophoneCalibration& calibration = calibrations[index];
    const station::MicrophoneDemand& demand = plan.calibration[index];
    // A plan that limits the age judges the latest check whatever its time, and so refuses one
    // from the future; one without a limit applies the latest that is not.
    if (demand.maxAge) {
      calibration.check = LatestCheck(results, microphone, std::nullopt);
      // Throws at the first microphone that fails, so later ones are not looked up.
      RequireCheck(calibration.check, *demand.maxAge, microphone, now, results.Name());
    } else {
      calibration.check = LatestCheck(results, microphone, now);
    }
  }
  return calibrations;
}

// The checks come in order of microphone, without gaps: if only microphone 2 has one, the list has
// a single element, and the position does not tell the microphone.
std::vector<station::CalibrationRecord> AppliedChecks(const MicrophoneCalibrations& calibrations) {
  std::vector<station::CalibrationRecord> checks;
  for (const MicrophoneCalibration& calibration : calibrations)
    if (calibration.check) checks.push_back(*calibration.check);
  return checks;
}

std::vector<station::CorrectionUse> AppliedCorrections(const MicrophoneCalibrations& calibrations) {
  std::vector<station::CorrectionUse> uses;
  // Takes only the microphone, file and hash; the curve's text and function stay behind in the
  // calibration.
  for (const MicrophoneCalibration& calibration : calibrations)
    if (calibration.correction) uses.push_back(*calibration.correction);
  return uses;
}

}  // namespace measure
