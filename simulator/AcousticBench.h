// The sound path of the simulated device: two tone generators on a sample clock, two
// loudspeakers, two microphones and their converters. Produces the words of a recording.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "simulator/ModelFigures.h"
#include "simulator/NoiseSource.h"

namespace quorva_sim {

struct ChannelTone {
  std::int32_t amplitude = 0;  // FullLevelAmplitude stands for 90 dB SPL; 0 is silence
  std::int32_t frequencyHz = 0;
};

class AcousticBench {
 public:
  AcousticBench(Model model, std::uint64_t seed);

  // Both generators start again at phase 0, as when a program starts.
  void RestartGenerators();

  // Records `pairs` sample pairs into `words`, interleaved microphone 2, microphone 1. The
  // generators run on from where the previous recording left them.
  void Record(const std::array<ChannelTone, ChannelCount>& tones, std::int32_t pairs,
              std::vector<std::int32_t>& words);

 private:
  const ModelFigures* figures_;
  // Each generator's phase in 1/SampleRateHz of a cycle: whole-hertz tones step by whole ticks,
  // so the phase never drifts.
  std::array<std::int32_t, ChannelCount> phaseTicks_{};
  NoiseSource noise_;
};

}  // namespace quorva_sim
