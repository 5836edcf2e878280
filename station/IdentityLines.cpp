/*
 * Flattens a run's identity into one ordered list of lines, each holding the names and wordings
 * that the different reports pick from. Plain fields come first, then calibrator checks, then
 * corrections; the reports keep this order when they walk the list.
 */
#include "station/IdentityLines.h"

#include "station/CalibrationText.h"

namespace station {

namespace {

// The program the software version is of, as a person reads it.
constexpr const char* SoftwareName = "quorva-measure ";

std::string MicrophoneText(std::int32_t microphone) {
  return "microphone " + std::to_string(microphone);
}

// A field every report gives as it is.
IdentityLine Field(const char* key, const char* label, const char* heading,
                   const std::string& value) {
  // One value fills the value, shown and text members, and `field` keeps its default of true.
  return {key, label, heading, value, value, value};
}

}  // namespace

std::vector<IdentityLine> IdentityLines(const RunIdentity& id) {
  std::vector<IdentityLine> lines = {
      Field("serial", "serial", "Serial", id.serial),
      Field("operator", "operator", "Operator", id.operatorName),
      Field("station", "station", "Station", id.station),
      Field("start_utc", "start", "Start (UTC)", id.startUtc),
      Field("end_utc", "end", "End (UTC)", id.endUtc),
      Field("plan_file", "plan", "Plan", id.planFile),
      Field("plan_sha256", "sha256", "Plan SHA-256", id.planSha256),
      {"software_version", "software", "Software", id.softwareVersion,
       SoftwareName + id.softwareVersion, SoftwareName + id.softwareVersion},
      Field("device_library_version", "device", "Device library", id.deviceLibraryVersion)};
  // Absence of a check gets a line of its own, so the report says so instead of staying silent;
  // missing corrections add no line.
  if (id.calibrations.empty())
    lines.push_back({"calibration", "calibration", "Calibration", NoCheckText, NoCheckText,
                     NoCheckText, false});
  for (const CalibrationRecord& check : id.calibrations) {
    const std::string microphone = MicrophoneText(check.microphone);
    const std::string text = CheckText(check);
    // The number in the key keeps microphones apart, as in calibration_microphone_2. The label is
    // the same for all of them, so the text form names the microphone itself.
    lines.push_back({"calibration_microphone_" + std::to_string(check.microphone), "calibration",
                     "Calibration, " + microphone, text, text, microphone + ": " + text, false});
  }
  for (const CorrectionUse& correction : id.corrections) {
    const std::string microphone = MicrophoneText(correction.microphone);
    const std::string text = CorrectionText(correction);
    // As with the checks, false marks a line that the JSON report skips.
    lines.push_back({"correction_microphone_" + std::to_string(correction.microphone), "correction",
                     "Correction, " + microphone, text, text, microphone + ": " + text, false});
  }
  return lines;
}

}  // namespace station
