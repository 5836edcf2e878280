#include "simulator/Device.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "device/DspFunctions.h"
#include "quorvadll/CallRules.h"
#include "quorvadll/DspFunction.h"
#include "quorvadll/ProgramFile.h"
#include "simulator/CallTrace.h"

namespace quorva_sim {
namespace {

std::unique_ptr<Device>& DeviceSlot() {
  static std::unique_ptr<Device> device;
  return device;
}

// Staged bytes, a waiting injected recording and the call log are left as they are.
void SilenceOutputs(Device& device) {
  device.tones = {};
  device.bandGains = {};
  device.recording.clear();
  device.bench.RestartGenerators();
}

void Record(Device& device) {
  if (device.injectedRecording) {
    device.recording = std::move(*device.injectedRecording);
    // Moving the words out leaves the optional engaged, so without the reset the next run would
    // take the emptied vector instead of recording from the bench.
    device.injectedRecording.reset();
    return;
  }
  device.bench.Record(device.tones, device.config.pairsPerRecording, device.recording);
}

}  // namespace

// The member config is declared before bench and so is filled first; bench must be built from it,
// not from the moved-from settings.
Device::Device(Config settings) : config(std::move(settings)), bench(config) {
  config.pairsPerRecording = std::clamp(config.pairsPerRecording, 0, MaxPairsPerRecording);
}

Device& TheDevice() {
  std::unique_ptr<Device>& device = DeviceSlot();
  if (!device) device = std::make_unique<Device>(ConfigFromEnvironment());
  return *device;
}

void ReplaceDevice(const Config& config) {
  // The new device copies the configuration before the old one is destroyed, so passing
  // CurrentConfig() here works.
  DeviceSlot() = std::make_unique<Device>(config);
  DeviceSlot()->keepsCallLog = true;
}

void LogCall(Device& device, std::string line) {
  if (!device.config.tracePath.empty()) AppendTraceLine(device.config.tracePath, line);
  if (!device.keepsCallLog) return;
  // Tests that record for long must not grow without end; most stay far below this.
  if (device.callLog.size() >= CallLogCapacity) {
    // Dropping half at once keeps the costly shift rare: at 100000 lines the oldest 50000 go, and
    // the new line makes 50001.
    device.callLog.erase(device.callLog.begin(), device.callLog.begin() + CallLogCapacity / 2);
  }
  device.callLog.push_back(std::move(line));
}

void LoadProgram(Device& device, std::string_view path) {
  device.program = quorva_dll::ReadProgramFile(path);
  SilenceOutputs(device);
}

void UnloadProgram(Device& device) {
  device.program = Program::None;
  SilenceOutputs(device);
}

void RunFunction(Device& device, std::int32_t code, std::int32_t count) {
  const std::optional<quorva_dll::DspCommand> command =
      quorva_dll::DecodeDspFunction(device.program, code, device.staged, count);
  if (!command) return;
  std::visit(quorva_dll::Handlers{
                 [&](const quorva_dll::SetAmplitudes& set) {
                   device.tones[0].amplitude = set.amplitude[0];
                   device.tones[1].amplitude = set.amplitude[1];
                 },
                 [&](const quorva_dll::SetFrequency& set) {
                   device.tones[set.channel].frequencyHz = set.frequencyHz;
                 },
                 [&](const quorva_dll::StartRecording&) { Record(device); },
                 [&](const quorva_dll::SetBandGains& set) { device.bandGains = set.gains; }},
             *command);
}

std::int32_t ReadyBytes(const Device& device, std::int32_t code) {
  if (code != device::RecordFunction) return 0;
  if (device.config.recordByteCount) return *device.config.recordByteCount;
  if (device.program != Program::Calibration) return 0;
  return quorva_dll::RecordingBytes(device.recording);
}

}  // namespace quorva_sim
