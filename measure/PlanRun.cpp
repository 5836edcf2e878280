/*
 * Turns each step of a plan into a MeasureRequest, measures it on the device and hands the result
 * back in the station's own types. A tone step records first, which fills the shared arrays, then
 * reads its figures from them and copies out what must outlast the next recording. A sweep step
 * gets its entries from the device, corrects them and reduces them to plain levels. Where there is
 * no value, both give NaN. The free functions supply what a run is identified by.
 */
#include "measure/PlanRun.h"

#include <cmath>
#include <limits>
#include <utility>

#include "device/QuorvaDll.h"
#include "measure/SweepMeasurement.h"
#include "measure/ToneMeasurement.h"
#include "station/JsonFields.h"

namespace measure {

namespace {

analysis::DistortionKind KindOf(station::DistortionMode mode) {
  return mode == station::DistortionMode::Thd ? analysis::DistortionKind::Harmonic
                                              : analysis::DistortionKind::Total;
}

}  // namespace

DeviceMeasurement::DeviceMeasurement(DeviceSession& device, RecordingArrays& arrays,
                                     const MicrophoneCalibrations& calibrations)
    : device_(device), arrays_(arrays), calibrations_(calibrations) {}

station::ToneReadings DeviceMeasurement::Tone(const station::ToneStep& step) {
  MeasureRequest request;
  request.command = MeasureCommand::Tone;
  request.channel = static_cast<std::int16_t>(step.channel);
  // The frequency as the window's field would hold it: the shortest text of the plan's number.
  request.frequencyText = station::NumberText(step.frequencyHz);
  request.frequency = step.frequencyHz;
  request.level = static_cast<std::int16_t>(step.levelDb);
  request.microphone = static_cast<std::int16_t>(step.microphone);
  request.distortion = KindOf(step.distortion);
  request.settleMs = step.settleMs;
  RecordTone(device_, request, arrays_);
  // Microphones count from 1 and the calibrations from 0, so microphone 2 takes the entry at index
  // 1.
  const MicrophoneCalibration& calibration =
      calibrations_.at(static_cast<std::size_t>(step.microphone - 1));
  const ToneReading reading = ReadTone(request, arrays_, calibration);
  station::ToneReadings readings;
  readings.levelDbSpl = reading.stimulusLevel;
  // The maximum is found as a bin number; times the bin width it becomes the frequency of that
  // bin.
  readings.maximumFrequencyHz = reading.maximum.MaxBin * analysis::BinWidthHz;
  readings.distortionPercent = analysis::HasDistortionValue(reading.distortion)
                                   ? reading.distortion.DistortionPercent
                                   : std::numeric_limits<double>::quiet_NaN();
  // The end of the range is exclusive, so the + 1 keeps HighestBin itself: bins 0 to HighestBin,
  // HighestBin + 1 levels in all.
  readings.spectrum.assign(arrays_.spectrum.begin(),
                           arrays_.spectrum.begin() + analysis::HighestBin + 1);
  // A copy of the words, because the arrays are reused by the next recording. The offset and the
  // correction text go with them.
  readings.recording.words = MicrophoneWords(arrays_, request.microphone);
  readings.recording.offsetDb = calibration.Correction().offsetDb;
  readings.recording.correctionText = calibration.correctionText;
  return readings;
}

std::vector<double> DeviceMeasurement::Sweep(const station::SweepStep& step) {
  MeasureRequest request;
  request.command = MeasureCommand::Sweep;
  request.channel = static_cast<std::int16_t>(step.channel);
  request.level = static_cast<std::int16_t>(step.levelDb);
  request.microphone = static_cast<std::int16_t>(step.microphone);
  request.settleMs = step.settleMs;
  // The callback does nothing: a sweep inside a plan reports no progress from here.
  std::vector<analysis::SweepEntry> entries =
      SweepOnDevice(device_, request, arrays_, [](std::int32_t, double) {});
  CorrectSweep(calibrations_.at(static_cast<std::size_t>(step.microphone - 1)), entries);
  std::vector<double> levels;
  // An entry without a level still takes its place as NaN, so a level's position keeps telling
  // which sweep step it belongs to.
  for (const analysis::SweepEntry& entry : entries)
    levels.push_back(entry.Level.value_or(std::numeric_limits<double>::quiet_NaN()));
  return levels;
}

station::RunIdentity PlanRunIdentity(const station::Plan& plan,
                                     const MicrophoneCalibrations& calibrations, std::string serial,
                                     std::string operatorName, std::string station) {
  station::RunIdentity identity;
  identity.serial = std::move(serial);
  identity.operatorName = std::move(operatorName);
  identity.station = std::move(station);
  identity.planName = plan.name;
  identity.planFile = plan.file;
  identity.planSha256 = plan.sha256;
  identity.planText = plan.text;
  identity.softwareVersion = QUORVA_MEASURE_VERSION;
  identity.calibrations = AppliedChecks(calibrations);
  identity.corrections = AppliedCorrections(calibrations);
  return identity;
}

std::string DeviceLibraryVersion() {
  // Building a std::string from a null pointer is undefined, hence the test.
  const char* text = QV_DLLVer();
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace measure
