#include "simulator/UnitFigures.h"

#include <cmath>
#include <optional>

#include "simulator/NoiseSource.h"

namespace quorva_sim {
namespace {

// The spread's own sequence, apart from the noise's: the same seed gives the same unit whatever
// it records.
constexpr std::uint64_t UnitSpreadStream = 0x756e69742d737072ULL;
constexpr double TiltSpreadPerGainSpread = 0.5;
// The second harmonic a percentage adds, as its order.
constexpr int SecondHarmonic = 2;

double PercentToDb(double percent) { return 20.0 * std::log10(percent / 100.0); }

}  // namespace

std::array<PathDeviation, ChannelCount> DrawUnitSpread(std::uint64_t seed, double spreadDb) {
  std::array<PathDeviation, ChannelCount> deviations{};
  if (spreadDb <= 0.0) return deviations;
  NoiseSource draws(seed ^ UnitSpreadStream);
  for (PathDeviation& deviation : deviations) {
    deviation.gainDb = spreadDb * draws.Next();
    deviation.tiltDbPerOctave = TiltSpreadPerGainSpread * spreadDb * draws.Next();
  }
  return deviations;
}

ModelFigures UnitFiguresOf(const Config& config) {
  ModelFigures figures = FiguresOf(config.model);
  const std::array<PathDeviation, ChannelCount> spread =
      DrawUnitSpread(config.seed, config.unitSpreadDb);
  for (int channel = 0; channel < ChannelCount; ++channel) {
    const ChannelFault& fault = config.channelFaults[channel];
    // The channel's loudspeaker carries the faults, so every path from it has them.
    for (std::optional<PathFigures>& path : figures.paths[channel]) {
      if (!path) continue;
      path->gainDb += fault.gainDb + spread[channel].gainDb;
      path->tiltDbPerOctave += spread[channel].tiltDbPerOctave;
      path->resonances.insert(path->resonances.end(), fault.resonances.begin(),
                              fault.resonances.end());
    }
    // In phase with the model's own second harmonic, so that their amplitudes add.
    if (fault.addedSecondHarmonicPercent > 0.0) {
      figures.harmonics[channel].push_back(
          {.order = SecondHarmonic, .levelDb = PercentToDb(fault.addedSecondHarmonicPercent)});
    }
  }
  figures.sensitivityDb = config.microphoneOffsetDb;
  figures.dead = config.deadMicrophones;
  return figures;
}

}  // namespace quorva_sim
