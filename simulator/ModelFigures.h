// The figures of the simulated bench: how each output channel reaches each microphone, the
// loudspeakers' harmonic distortion, the microphones' offsets and the noise floor.
// simulator/README.md tabulates the same figures.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "simulator/SimulatorControl.h"

namespace quorva_sim {

// A unit's tilt is 0 dB at the pivot; below the lowest shaped frequency its tilt and resonances
// keep their values there, so that a tone of 0 Hz has a finite gain.
inline constexpr double TiltPivotHz = 1000.0;
inline constexpr double LowestShapedHz = 20.0;

// A path from a loudspeaker to a microphone: a gain with first-order high-pass and low-pass
// edges (0 Hz: that edge is absent), and the unit's own deviations: a tilt of tiltDbPerOctave
// times the octaves above TiltPivotHz, and resonances.
struct PathFigures {
  double gainDb = 0.0;
  double highPassHz = 0.0;
  double lowPassHz = 0.0;
  double tiltDbPerOctave = 0.0;
  std::vector<Resonance> resonances{};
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
  // Each microphone's sensitivity off the nominal, in dB: for all it hears, not for its noise
  // or its offset, which arise behind the capsule.
  std::array<double, MicrophoneCount> sensitivityDb{};
  // A dead microphone hears nothing; its noise and offset remain.
  std::array<bool, MicrophoneCount> dead{};
};

const ModelFigures& FiguresOf(Model model);

// The gain in dB a resonance gives a component of `frequencyHz`.
double ResonanceDb(const Resonance& resonance, double frequencyHz);

// The linear gain of `path` for a component of `frequencyHz`.
double PathGain(const PathFigures& path, double frequencyHz);

}  // namespace quorva_sim
