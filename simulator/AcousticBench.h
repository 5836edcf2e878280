// The sound path of the simulated device: two tone generators on a sample clock, two
// loudspeakers, two microphones and their converters. Produces the words of a recording.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "simulator/ModelFigures.h"
#include "simulator/NoiseSource.h"
#include "simulator/SimulatorControl.h"
#include "simulator/SineOfTicks.h"

namespace quorva_sim {

struct ChannelTone {
  std::int32_t amplitude = 0;  // FullLevelAmplitude stands for 90 dB SPL; 0 is silence
  std::int32_t frequencyHz = 0;
};

class AcousticBench {
 public:
  // The unit `config` describes, with its calibrators at phase 0.
  explicit AcousticBench(const Config& config);

  // Both generators start again at phase 0, as when a program starts; the calibrators, which
  // are not the device's, run on.
  void RestartGenerators();

  // Records `pairs` sample pairs into `words`, interleaved microphone 2, microphone 1. The
  // generators run on from where the previous recording left them.
  void Record(const std::array<ChannelTone, ChannelCount>& tones, std::int32_t pairs,
              std::vector<std::int32_t>& words);

 private:
  ModelFigures figures_;
  // Each generator's phase in 1/SampleRateHz of a cycle: whole-hertz tones step by whole ticks,
  // so the phase never drifts.
  std::array<std::int32_t, ChannelCount> phaseTicks_{};
  std::array<std::optional<Calibrator>, MicrophoneCount> calibrators_;
  std::array<std::int32_t, MicrophoneCount> calibratorTicks_{};
  NoiseSource noise_;
  SineOfTicks sines_;
};

}  // namespace quorva_sim
