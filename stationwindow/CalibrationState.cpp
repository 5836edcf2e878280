/*
 * Works out what the station shows about the plan's calibration and whether a run may start. For
 * each measured microphone with an age limit, CheckOf looks up the latest passing check and dates
 * its expiry; the decision to block comes separately from the rule the run itself applies.
 * CheckLine then words one of these checks for the panel.
 */
#include "stationwindow/CalibrationState.h"

#include "conversions/Conversions.h"
#include "measure/AppliedCalibration.h"
#include "station/CalibrationText.h"
#include "station/UtcTime.h"

namespace stationwindow {

namespace {

constexpr double SecondsPerHour = 3600.0;
constexpr int AgeDecimals = 1;

// Both early returns leave expired at its default of true, so a missing check and one whose time
// cannot be read count as expired.
MicrophoneCheck CheckOf(store::ResultsStore& results, std::int32_t microphone,
                        const station::CheckAgeLimit& limit, std::chrono::sys_seconds now) {
  MicrophoneCheck check;
  check.microphone = microphone;
  check.maxAge = limit.Text();
  check.latest = results.LatestPassingCheck(microphone);
  if (!check.latest) return check;
  const std::optional<std::chrono::sys_seconds> checked =
      station::ParseUtcText(check.latest->checkedAtUtc);
  if (!checked) return check;
  // The cast drops any fraction of a second. A check at 08:00 with a limit of 24 hours expires at
  // 08:00 the next day.
  const std::chrono::sys_seconds expires =
      *checked + std::chrono::seconds(static_cast<long long>(limit.Seconds()));
  check.ageHours = static_cast<double>((now - *checked).count()) / SecondsPerHour;
  check.expiresUtc = station::UtcText(expires);
  // A check is still good at the very second it expires. One dated further ahead of now than the
  // allowed clock skew counts as expired too, although its age is then negative.
  check.expired = now > expires || *checked > now + store::CheckClockSkew;
  return check;
}

}  // namespace

CalibrationState CalibrationStateOf(store::ResultsStore& results, const station::Plan& plan,
                                    std::chrono::sys_seconds now) {
  CalibrationState state;
  for (const std::int32_t microphone : station::MeasuredMicrophones(plan)) {
    // Microphones are numbered from 1 and the plan's demands are indexed from 0, so microphone 2
    // reads entry 1.
    const station::MicrophoneDemand& demand =
        plan.calibration.at(static_cast<std::size_t>(microphone - 1));
    if (!demand.maxAge) continue;
    state.required.push_back(CheckOf(results, microphone, *demand.maxAge, now));
    // Only the first expired microphone is kept, in the order MeasuredMicrophones gives them.
    if (state.required.back().expired && !state.microphoneToCheck)
      state.microphoneToCheck = microphone;
  }
  // The run's own rule decides; its message names the microphone and what it lacks.
  try {
    // Called only to see whether it throws; its result is dropped. Store failures are not caught
    // here and reach the caller.
    measure::PlanCalibrations(results, plan, {}, station::UtcText(now));
  } catch (const measure::CalibrationFailure& failure) {
    state.blocked = failure.what();
  }
  return state;
}

std::string CheckLine(const MicrophoneCheck& check) {
  const std::string head = "Microphone " + std::to_string(check.microphone) + ": ";
  if (!check.latest)
    return head + "no passing calibrator check (needed every " + check.maxAge + ")";
  std::string line = head + station::CheckText(*check.latest);
  // The age and the expiry are both absent when the check's time could not be read; the line then
  // ends after the check's own text.
  if (check.ageHours)
    line += ", " + conversions::FormatFixed(*check.ageHours, AgeDecimals) + " h old";
  if (!check.expiresUtc.empty())
    line += check.expired ? ", EXPIRED " + check.expiresUtc : ", expires " + check.expiresUtc;
  return line;
}

}  // namespace stationwindow
