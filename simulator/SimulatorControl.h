// The test-only control interface of the simulated device: reset it, configure it, read its call
// log and state, and steer its next replies. Linked in-process from quorva_simulator_core; the
// shared library QUORVADLL does not export it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"

namespace quorva_sim {

enum class Model {
  Default,  // what a bench has: responses, crosstalk, harmonics, offsets, noise
  Ideal,    // flat paths, no distortion, no crosstalk, no offsets, no noise
};

enum class Program { None, Calibration, BandPass };

inline constexpr std::int32_t DefaultPairsPerRecording = 4095;
// The longest recording one QV_GetIntArray call can hand over.
inline constexpr std::int32_t MaxPairsPerRecording =
    static_cast<std::int32_t>(sizeof(ArrayIntType) / sizeof(std::int32_t) / 2);
inline constexpr std::uint64_t DefaultSeed = 1;
inline constexpr const char* DefaultVersionText = "QUORVADLL 1.0 (simulated device)";

struct Config {
  Model model = Model::Default;
  std::uint64_t seed = DefaultSeed;
  // 0 to MaxPairsPerRecording; the device takes other values to the nearer end.
  std::int32_t pairsPerRecording = DefaultPairsPerRecording;
  // The byte count function 201 reports instead of the recording's, for fault tests.
  std::optional<std::int32_t> recordByteCount;
  // The text QV_DLLVer returns; empty optional: a null address.
  std::optional<std::string> versionText = std::string(DefaultVersionText);
  // File that gets one line per call; empty: none.
  std::string tracePath;
};

// The configuration the environment variables QUORVA_SIM_* describe; `lookup` gives a variable's
// value or nothing when it is not set. Values that do not parse leave the default.
Config ConfigFromVariables(
    const std::function<std::optional<std::string>(std::string_view)>& lookup);
Config ConfigFromEnvironment();

// A device as after loading the library: no program, silent, empty call log.
void ResetDevice(const Config& config);
void ResetDeviceFromEnvironment();
const Config& CurrentConfig();

// One line per call, the same lines the trace file gets (without line ends). When it reaches
// CallLogCapacity lines, the older half is dropped.
inline constexpr std::size_t CallLogCapacity = 100000;
const std::vector<std::string>& CallLog();
void ClearCallLog();

Program LoadedProgram();
// Channel 1 first.
std::array<std::int32_t, 2> ToneAmplitudes();
std::array<std::int32_t, 2> ToneFrequencies();
std::array<std::int32_t, BandGainSlots> BandGains();

// The words of the last recording, interleaved microphone 2, microphone 1.
const std::vector<std::int32_t>& LastRecording();
// The next run of function 201 records these words instead of the generated ones.
void InjectNextRecording(std::vector<std::int32_t> words);
// Overrides the byte count function 201 reports (empty optional: the recording's own).
void ForceRecordByteCount(std::optional<std::int32_t> bytes);

}  // namespace quorva_sim
