// The simulated device's state and what its DSP programs do with the calls they get.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/AcousticBench.h"
#include "simulator/SimulatorControl.h"

namespace quorva_sim {

struct Device {
  explicit Device(Config settings);

  Config config;
  Program program = Program::None;
  std::vector<std::uint8_t> staged;
  std::array<ChannelTone, ChannelCount> tones{};
  std::array<std::int32_t, device::BandGainSlots> bandGains{};
  std::vector<std::int32_t> recording;
  std::optional<std::vector<std::int32_t>> injectedRecording;
  AcousticBench bench;
  std::vector<std::string> callLog;
  // Only for the tests that read it through the control interface: the device a program loads
  // keeps none, so that a program recording all day does not grow by it.
  bool keepsCallLog = false;
};

// The one device of the process, configured from the environment on first use, without a call
// log.
Device& TheDevice();
// A new device through the control interface, with a call log.
void ReplaceDevice(const Config& config);

// Adds a line to the call log, where the device keeps one, and to the trace file.
void LogCall(Device& device, std::string line);

// Loads the program in the file at `path`, or none; the program starts with its outputs silent.
void LoadProgram(Device& device, std::string_view path);
void UnloadProgram(Device& device);
// Runs DSP function `code` of the loaded program on the first `count` staged bytes.
void RunFunction(Device& device, std::int32_t code, std::int32_t count);
// The bytes function `code` has ready.
std::int32_t ReadyBytes(const Device& device, std::int32_t code);

}  // namespace quorva_sim
