// The calibration quorva-measure's measurements apply: each microphone's latest passing
// calibrator check in the results store, and the correction curves named by a plan or the
// command line. All read before the device is opened; failures throw CalibrationFailure.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "measure/Arguments.h"
#include "measure/CalibrationFailure.h"
#include "measure/FileChecks.h"
#include "measure/LevelCalibration.h"
#include "station/Plan.h"

namespace store {
class ResultsStore;
}

namespace measure {

// Microphone 1 at index 0.
using MicrophoneCalibrations = std::array<MicrophoneCalibration, station::MicrophoneCount>;

// The tone's or sweep's: the latest passing check not from the future (store::CheckClockSkew)
// from the store named, or from the default store in the working directory when there is one
// (none is created for reading); the correction given.
MeasurementCalibration MeasurementCalibrationOf(const MeasureRequest& request);

// The correction of each microphone a plan measures, the command line's (`corrections`) in place
// of the plan's, each file read and checked; what PlanCalibrations starts from.
MicrophoneCalibrations PlanCorrections(const station::Plan& plan,
                                       const std::vector<CorrectionOption>& corrections);

// The files the tone's or sweep's calibration reads or keeps: the store's (the one named, or the
// default one in the working directory) and the correction file.
std::vector<NamedFile> CalibrationFilesOf(const MeasureRequest& request);

// A correction curve file, by its role in messages.
inline constexpr std::string_view CorrectionFileRole = "correction file";

// A plan's: the latest passing check of each microphone the plan measures, refused with exit
// code ExitCalibrationRequired when the plan asks for a check the store does not hold, one older
// than the plan allows at `nowUtc` or one dated after it (beyond store::CheckClockSkew); a
// microphone without an age limit gets the latest not from the future. And the correction of each
// microphone, the command line's (`corrections`) in place of the plan's.
MicrophoneCalibrations PlanCalibrations(store::ResultsStore& results, const station::Plan& plan,
                                        const std::vector<CorrectionOption>& corrections,
                                        const std::string& nowUtc);

// What the run's record names of them: the checks, and the corrections.
std::vector<station::CalibrationRecord> AppliedChecks(const MicrophoneCalibrations& calibrations);
std::vector<station::CorrectionUse> AppliedCorrections(const MicrophoneCalibrations& calibrations);

}  // namespace measure
