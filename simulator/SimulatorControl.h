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
#include "quorvadll/Program.h"

namespace quorva_sim {

enum class Model {
  Default,  // what a bench has: responses, crosstalk, harmonics, offsets, noise
  Ideal,    // flat paths, no distortion, no crosstalk, no offsets, no noise
};

// The programs and the recording's length, as every library of ours has them.
using quorva_dll::DefaultPairsPerRecording;
using quorva_dll::MaxPairsPerRecording;
using quorva_dll::Program;

inline constexpr int ChannelCount = 2;     // output channels 1 and 2, index 0 and 1
inline constexpr int MicrophoneCount = 2;  // microphones 1 and 2, index 0 and 1

inline constexpr std::uint64_t DefaultSeed = 1;
inline constexpr const char* DefaultVersionText = "QUORVADLL 1.0 (simulated device)";

// A notch (gainDb < 0) or a peak (gainDb > 0) on a channel's path: at f Hz the path gains
// gainDb * 2^(-(log2(f / centreHz) / widthOctaves)^2) dB.
struct Resonance {
  double centreHz = 0.0;
  double gainDb = 0.0;
  double widthOctaves = 0.0;
  friend bool operator==(const Resonance&, const Resonance&) = default;
};

// What makes one output channel's paths (to every microphone) differ from the model's.
struct ChannelFault {
  double gainDb = 0.0;
  std::vector<Resonance> resonances{};
  // A second harmonic of this percentage of the fundamental, added to the model's own.
  double addedSecondHarmonicPercent = 0.0;
  friend bool operator==(const ChannelFault&, const ChannelFault&) = default;
};

// A sound calibrator on a microphone: a tone of its level and frequency, whether or not the
// device plays one.
struct Calibrator {
  double levelDbSpl = 0.0;
  std::int32_t frequencyHz = 0;
  friend bool operator==(const Calibrator&, const Calibrator&) = default;
};

// The ranges of the fault and calibrator settings; a value outside its range is passed over.
inline constexpr double MostFaultDb = 60.0;  // a path's gain, a resonance's, a microphone's offset
inline constexpr double MostResonanceOctaves = 10.0;
inline constexpr double MostAddedHarmonicPercent = 100.0;
inline constexpr double MostUnitSpreadDb = 10.0;
inline constexpr double MostCalibratorLevelDbSpl = 140.0;  // the converters saturate near 142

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
  // The unit's faults, per output channel.
  std::array<ChannelFault, ChannelCount> channelFaults{};
  // A dead microphone records its noise floor and its offset only.
  std::array<bool, MicrophoneCount> deadMicrophones{};
  // The standard deviation of the unit-to-unit spread drawn from the seed, in dB; 0: none.
  double unitSpreadDb = 0.0;
  std::array<std::optional<Calibrator>, MicrophoneCount> calibrators{};
  // Each microphone's sensitivity off its nominal one, in dB, for all it hears.
  std::array<double, MicrophoneCount> microphoneOffsetDb{};
  friend bool operator==(const Config&, const Config&) = default;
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
std::array<std::int32_t, device::BandGainSlots> BandGains();

// The words of the last recording, interleaved microphone 2, microphone 1.
const std::vector<std::int32_t>& LastRecording();
// The next run of function 201 records these words instead of the generated ones.
void InjectNextRecording(std::vector<std::int32_t> words);
// Overrides the byte count function 201 reports (empty optional: the recording's own).
void ForceRecordByteCount(std::optional<std::int32_t> bytes);

}  // namespace quorva_sim
