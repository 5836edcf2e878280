/*
 * Supplies the figures of the two bench models and turns a path's figures into a gain at a given
 * frequency. FiguresOf builds both sets once and hands out shared constant ones, so a caller that
 * wants to alter them needs its own copy. PathGain adds up the decibel terms, ResonanceDb among
 * them, and then applies the edges as linear factors.
 */
#include "simulator/ModelFigures.h"

#include <algorithm>
#include <cmath>

namespace quorva_sim {
namespace {

ModelFigures MakeIdealFigures() {
  ModelFigures figures;
  figures.paths[0][0] = PathFigures{};
  figures.paths[1][1] = PathFigures{};
  return figures;
}

ModelFigures MakeDefaultFigures() {
  ModelFigures figures;
  // Channel 1 to microphone 1 stays flat, so harmonic readings there are the loudspeaker's own.
  figures.paths[0][0] = PathFigures{};
  // Channel 2's small loudspeaker: thin bass, soft top.
  figures.paths[1][1] = PathFigures{.gainDb = 0.0, .highPassHz = 200.0, .lowPassHz = 8000.0};
  // Each loudspeaker is heard, weaker, at the other microphone.
  figures.paths[0][1] = PathFigures{.gainDb = -30.0};
  figures.paths[1][0] = PathFigures{.gainDb = -36.0};
  figures.harmonics[0] = {{.order = 2, .levelDb = -40.0}, {.order = 3, .levelDb = -50.0}};
  figures.harmonics[1] = {{.order = 2, .levelDb = -45.0}, {.order = 3, .levelDb = -55.0}};
  figures.offsetWords = {1000.0, -1000.0};
  figures.noiseRmsDb = -80.0;
  return figures;
}

}  // namespace

const ModelFigures& FiguresOf(Model model) {
  static const ModelFigures ideal = MakeIdealFigures();
  static const ModelFigures bench = MakeDefaultFigures();
  return model == Model::Ideal ? ideal : bench;
}

double ResonanceDb(const Resonance& resonance, double frequencyHz) {
  // The frequency must be above 0, which PathGain ensures by its lower limit. A notch of -12 dB at
  // 1000 Hz, 0.5 octaves wide, gives -6 dB at about 1414 Hz, one width away.
  const double octaves = std::log2(frequencyHz / resonance.centreHz) / resonance.widthOctaves;
  return resonance.gainDb * std::exp2(-octaves * octaves);
}

double PathGain(const PathFigures& path, double frequencyHz) {
  const double shapedHz = std::max(frequencyHz, LowestShapedHz);
  double gainDb = path.gainDb + path.tiltDbPerOctave * std::log2(shapedHz / TiltPivotHz);
  for (const Resonance& resonance : path.resonances) gainDb += ResonanceDb(resonance, shapedHz);
  double gain = std::pow(10.0, gainDb / 20.0);
  // The edges use the true frequency, not the limited one, so a 0 Hz tone gets gain 0 here. At the
  // edge itself the factor is about 0.707. Skipping an absent edge also avoids 0/0 at 0 Hz.
  if (path.highPassHz > 0.0) gain *= frequencyHz / std::hypot(frequencyHz, path.highPassHz);
  if (path.lowPassHz > 0.0) gain /= std::hypot(1.0, frequencyHz / path.lowPassHz);
  return gain;
}

}  // namespace quorva_sim
