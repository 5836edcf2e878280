// The figures of the simulated bench: how each output channel reaches each microphone, the
// loudspeakers' harmonic distortion, the microphones' offsets and the noise floor.
// simulator/README.md tabulates the same figures.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "simulator/SimulatorControl.h"

namespace quorva_sim {

inline constexpr int ChannelCount = 2;     // output channels 1 and 2, index 0 and 1
inline constexpr int MicrophoneCount = 2;  // microphones 1 and 2, index 0 and 1

// A path from a loudspeaker to a microphone: a gain with first-order high-pass and low-pass
// edges (0 Hz: that edge is absent).
struct PathFigures {
  double gainDb = 0.0;
  double highPassHz = 0.0;
  double lowPassHz = 0.0;
};

struct Harmonic {
  int order = 0;         // 2 for the second harmonic
  double levelDb = 0.0;  // relative to the fundamental, at the loudspeaker
};

struct ModelFigures {
  // [channel][microphone]; no value: the channel does not reach that microphone.
  std::array<std::array<std::optional<PathFigures>, MicrophoneCount>, ChannelCount> paths;
  std::array<std::vector<Harmonic>, ChannelCount> harmonics;
  // Constant added to every word of a microphone, in words.
  std::array<double, MicrophoneCount> offsetWords{};
  // Noise of each microphone, relative to the amplitude of a 90 dB SPL tone; no value: none.
  std::optional<double> noiseRmsDb;
};

const ModelFigures& FiguresOf(Model model);

// The linear gain of `path` for a component of `frequencyHz`.
double PathGain(const PathFigures& path, double frequencyHz);

}  // namespace quorva_sim
