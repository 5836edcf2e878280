// The one unit a device's configuration describes: its model's figures with the unit's faults,
// its unit-to-unit spread drawn from the seed, and its microphones' deviations.
// simulator/README.md gives the figures.
#pragma once

#include <array>
#include <cstdint>

#include "simulator/ModelFigures.h"
#include "simulator/SimulatorControl.h"

namespace quorva_sim {

// How far the spread takes one output channel's paths from the model's.
struct PathDeviation {
  double gainDb = 0.0;
  double tiltDbPerOctave = 0.0;  // about TiltPivotHz
};

// Each channel's deviation for `seed`: gains of standard deviation `spreadDb`, tilts of half
// that per octave, roughly normal; all 0 for a spread of 0.
std::array<PathDeviation, ChannelCount> DrawUnitSpread(std::uint64_t seed, double spreadDb);

ModelFigures UnitFiguresOf(const Config& config);

}  // namespace quorva_sim
