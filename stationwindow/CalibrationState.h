// The calibration the plan requires, as the station shows it all the time: each microphone's
// latest passing calibrator check with its age and when it expires, and whether Start is blocked
// (a check missing, expired or from the future), by the same rule a run applies
// (measure/AppliedCalibration.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "station/Plan.h"
#include "store/ResultsStore.h"

namespace stationwindow {

struct MicrophoneCheck {
  std::int32_t microphone = 1;
  std::string maxAge;  // "24 hours"
  std::optional<station::CalibrationRecord> latest;
  // In hours; absent without a check or when its time does not read.
  std::optional<double> ageHours;
  std::string expiresUtc;  // when it expires; empty without a check
  bool expired = true;     // or missing, or not to be trusted
};

struct CalibrationState {
  std::vector<MicrophoneCheck> required;  // the microphones whose check the plan limits
  // Why Start is blocked, and how to unblock it; none when the plan may run.
  std::optional<std::string> blocked;
  // The microphone to check first: the first whose check is missing or expired.
  std::optional<std::int32_t> microphoneToCheck;
};

// At `now`, from `results`. Store failures throw store::StoreFailure.
CalibrationState CalibrationStateOf(store::ResultsStore& results, const station::Plan& plan,
                                    std::chrono::sys_seconds now);

// One line for the panel: "microphone 1: check 3 of 2026-..., 2.5 h old, expires 2026-...".
std::string CheckLine(const MicrophoneCheck& check);

}  // namespace stationwindow
