/*
 * Owns the process's one device and carries out what its loaded program does. Staged bytes are the
 * input: RunFunction cuts them to the given count and passes them to the handler of the loaded
 * program, which changes tones, band gains or the recording. ReadyBytes then tells how large that
 * recording is. Loading and unloading both silence the outputs, so no program inherits the
 * settings of the one before.
 */
#include "simulator/Device.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "device/DspFunctions.h"
#include "simulator/CallTrace.h"
#include "simulator/ProgramFile.h"

namespace quorva_sim {
namespace {

constexpr std::int32_t BytesPerWord = 4;

std::unique_ptr<Device>& DeviceSlot() {
  static std::unique_ptr<Device> device;
  return device;
}

// A signed 32-bit integer, least significant byte first.
std::int32_t LittleEndianWord(std::span<const std::uint8_t> bytes) {
  // Each byte is widened to unsigned before its shift, so a high top byte cannot overflow a signed
  // int. The bytes 10 27 00 00 (hex) give 10000, and four FF bytes give -1. Four bytes must be
  // present; callers check the payload size first.
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(bits);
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

void RunCalibrationFunction(Device& device, std::int32_t code,
                            std::span<const std::uint8_t> payload) {
  switch (code) {
    case ToneFunction:
      // A payload that is too short changes neither amplitude, and bytes beyond the two words are
      // ignored.
      if (payload.size() < ToneCommandBytes) return;
      device.tones[0].amplitude = LittleEndianWord(payload.subspan(0));
      device.tones[1].amplitude = LittleEndianWord(payload.subspan(4));
      return;
    case Channel1FrequencyFunction:
    case Channel2FrequencyFunction:
      if (payload.size() < FrequencyCommandBytes) return;
      device.tones[code == Channel1FrequencyFunction ? 0 : 1].frequencyHz =
          LittleEndianWord(payload);
      return;
    case RecordFunction:
      Record(device);
      return;
    default:
      return;
  }
}

void RunBandPassFunction(Device& device, std::int32_t code, std::span<const std::uint8_t> payload) {
  // All gains change together or none does. Slot 2, for example, is read from byte 8 on.
  if (code != BandGainsFunction || payload.size() < BandGainsBytes) return;
  for (std::size_t slot = 0; slot < device.bandGains.size(); ++slot) {
    device.bandGains[slot] = LittleEndianWord(payload.subspan(slot * BytesPerWord));
  }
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
  device.program = ReadProgramFile(path);
  // Runs even when the file held no program, so a failed load also ends the previous program and
  // its tones.
  SilenceOutputs(device);
}

void UnloadProgram(Device& device) {
  device.program = Program::None;
  SilenceOutputs(device);
}

void RunFunction(Device& device, std::int32_t code, std::int32_t count) {
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge length.
  // A count of 12 with 8 bytes staged gives 8.
  const std::size_t length =
      std::min(static_cast<std::size_t>(std::max(count, 0)), device.staged.size());
  const std::span<const std::uint8_t> payload(device.staged.data(), length);
  if (device.program == Program::Calibration) RunCalibrationFunction(device, code, payload);
  if (device.program == Program::BandPass) RunBandPassFunction(device, code, payload);
}

std::int32_t ReadyBytes(const Device& device, std::int32_t code) {
  if (code != RecordFunction) return 0;
  // Comes before the program check, so a forced count is reported even with no program loaded.
  if (device.config.recordByteCount) return *device.config.recordByteCount;
  if (device.program != Program::Calibration) return 0;
  constexpr std::size_t mostWords = std::numeric_limits<std::int32_t>::max() / BytesPerWord;
  // The words are capped before multiplying so that the byte count fits 32 bits; 8190 words give
  // 32760 bytes.
  return static_cast<std::int32_t>(std::min(device.recording.size(), mostWords)) * BytesPerWord;
}

}  // namespace quorva_sim
