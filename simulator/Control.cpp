// The control interface over the process's one simulated device.
#include "simulator/Device.h"
#include "simulator/SimulatorControl.h"

namespace quorva_sim {

void ResetDevice(const Config& config) { ReplaceDevice(config); }

void ResetDeviceFromEnvironment() { ReplaceDevice(ConfigFromEnvironment()); }

// The reference points into the current device, as do those from CallLog and LastRecording, so a
// reset leaves it dangling.
const Config& CurrentConfig() { return TheDevice().config; }

const std::vector<std::string>& CallLog() { return TheDevice().callLog; }

void ClearCallLog() { TheDevice().callLog.clear(); }

Program LoadedProgram() { return TheDevice().program; }

std::array<std::int32_t, 2> ToneAmplitudes() {
  const Device& device = TheDevice();
  return {device.tones[0].amplitude, device.tones[1].amplitude};
}

std::array<std::int32_t, 2> ToneFrequencies() {
  const Device& device = TheDevice();
  return {device.tones[0].frequencyHz, device.tones[1].frequencyHz};
}

std::array<std::int32_t, device::BandGainSlots> BandGains() { return TheDevice().bandGains; }

const std::vector<std::int32_t>& LastRecording() { return TheDevice().recording; }

void InjectNextRecording(std::vector<std::int32_t> words) {
  // Waits until the calibration program next runs RecordFunction. A second injection before then
  // replaces the first, and an empty vector still counts as one.
  TheDevice().injectedRecording = std::move(words);
}

void ForceRecordByteCount(std::optional<std::int32_t> bytes) {
  // Changes the live configuration, so CurrentConfig shows it and it holds until set again or the
  // device is replaced.
  TheDevice().config.recordByteCount = bytes;
}

}  // namespace quorva_sim
