// The sound path of the simulated device: two tone generators on a sample clock, two
// loudspeakers, two microphones and their converters. Produces the words of a recording.
#pragma once

#include <array>
#include <cstddef>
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

// One sinusoid a microphone hears: a harmonic of a channel's generator, whose phase in ticks
// steps by the harmonic's order times the generator's step, or a calibrator's tone. A recording
// reads its cycle of sines, from where its phase starts, round and round.
struct Sinusoid {
  double amplitudeWords = 0.0;
  std::int32_t tick = 0;
  std::int32_t ticksPerSample = 0;
  std::size_t cycleStart = 0;  // in the recording's values of every cycle
  std::int32_t cycleLength = 0;
  std::int32_t position = 0;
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
  // Kept from one recording to the next, so that a recording allocates nothing once its
  // sinusoids have been heard before: what each microphone hears, and their cycles of sines.
  std::array<std::vector<Sinusoid>, MicrophoneCount> heard_;
  std::vector<double> cycles_;
};

}  // namespace quorva_sim
