// The production test's measurements on the device: a plan's tone and sweep steps measured with
// the same commands, waits and analysis as `tone` and `sweep` (and so as the window).
#pragma once

#include "measure/AppliedCalibration.h"
#include "measure/DeviceSession.h"
#include "measure/RecordingAnalysis.h"
#include "station/Measurement.h"

namespace measure {

class DeviceMeasurement : public station::Measurement {
 public:
  // Measures on the open `device`, in `arrays`, each microphone's levels calibrated.
  DeviceMeasurement(DeviceSession& device, RecordingArrays& arrays,
                    const MicrophoneCalibrations& calibrations);

  station::ToneReadings Tone(const station::ToneStep& step) override;
  std::vector<double> Sweep(const station::SweepStep& step) override;

 private:
  DeviceSession& device_;
  RecordingArrays& arrays_;
  const MicrophoneCalibrations& calibrations_;
};

// Whom and what a plan's run is for: the unit, the operator, the station, the plan, this
// software's version and the calibrations it applies. The device library's version and the start
// are set once the device is open.
station::RunIdentity PlanRunIdentity(const station::Plan& plan,
                                     const MicrophoneCalibrations& calibrations, std::string serial,
                                     std::string operatorName, std::string station);

// The device library's version text, or empty when it gives none.
std::string DeviceLibraryVersion();

}  // namespace measure
