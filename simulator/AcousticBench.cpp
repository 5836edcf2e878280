#include "simulator/AcousticBench.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "quorvadll/WordScale.h"
#include "simulator/UnitFigures.h"

namespace quorva_sim {
namespace {

using quorva_dll::FullLevelAmplitude;
using quorva_dll::FullLevelDbSpl;
using quorva_dll::SampleRateHz;
using quorva_dll::WordAmplitudeAtFullLevel;

constexpr double NyquistHz = SampleRateHz / 2.0;

// A tone of f Hz advances its phase by f modulo the sample rate ticks per sample.
std::int32_t TicksPerSample(std::int32_t frequencyHz) {
  std::int64_t ticks = static_cast<std::int64_t>(frequencyHz) % SampleRateHz;
  if (ticks < 0) ticks += SampleRateHz;
  return static_cast<std::int32_t>(ticks);
}

// The frequency the sampled tone has, from 0 to the Nyquist frequency.
double SoundingFrequencyHz(std::int32_t ticksPerSample) {
  return std::min(ticksPerSample, SampleRateHz - ticksPerSample);
}

// `order` times a phase or step in ticks, modulo a cycle.
std::int32_t MultipleOfTicks(int order, std::int32_t ticks) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(order) * ticks % SampleRateHz);
}

// The pairs a recording makes at a time: what the microphones hear of a block stays in the first
// level of the cache.
constexpr std::int32_t PairsPerBlock = 256;

// Adds the next `count` values of `component`'s cycle, times its amplitude, to `values`, and
// moves its position on; each run up to the cycle's end is one loop the compiler puts on lanes.
void AddSinusoid(Sinusoid& component, const double* cycles, std::int32_t count, double* values) {
  for (std::int32_t done = 0; done < count;) {
    const std::int32_t run = std::min(count - done, component.cycleLength - component.position);
    const double* cycle = cycles + component.cycleStart + component.position;
    for (std::int32_t i = 0; i < run; ++i) values[done + i] += component.amplitudeWords * cycle[i];
    done += run;
    component.position += run;
    if (component.position == component.cycleLength) component.position = 0;
  }
}

// The phase `samples` steps of `ticksPerSample` after `tick`.
std::int32_t TicksAfter(std::int32_t tick, std::int32_t ticksPerSample, std::int32_t samples) {
  return static_cast<std::int32_t>((tick + static_cast<std::int64_t>(samples) * ticksPerSample) %
                                   SampleRateHz);
}

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// The converter saturates at the ends of the word range and rounds to the nearest word (rint
// rounds as nearbyint does, and compilers inline it where nearbyint is a call).
std::int32_t ToWord(double value) {
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::rint(std::clamp(value, lowest, highest)));
}

// The words of amplitude of a tone of `levelDbSpl` at its microphone.
double WordAmplitudeOfLevel(double levelDbSpl) {
  return WordAmplitudeAtFullLevel() * DbToGain(levelDbSpl - FullLevelDbSpl);
}

// The sinusoids `microphone` hears, each starting from its generator's phase `phaseTicks`, and
// its calibrator's tone from the calibrator's phase, all through the microphone's sensitivity,
// into `components`.
void ComponentsAtMicrophone(const ModelFigures& figures, int microphone,
                            const std::array<ChannelTone, ChannelCount>& tones,
                            const std::array<std::int32_t, ChannelCount>& phaseTicks,
                            const std::optional<Calibrator>& calibrator,
                            std::int32_t calibratorTicks, std::vector<Sinusoid>& components) {
  components.clear();
  if (figures.dead[microphone]) return;
  if (calibrator) {
    components.push_back({.amplitudeWords = WordAmplitudeOfLevel(calibrator->levelDbSpl),
                          .tick = calibratorTicks,
                          .ticksPerSample = TicksPerSample(calibrator->frequencyHz)});
  }
  for (int channel = 0; channel < ChannelCount; ++channel) {
    const std::optional<PathFigures>& path = figures.paths[channel][microphone];
    const ChannelTone& tone = tones[channel];
    if (!path || tone.amplitude == 0) continue;
    const double amplitudeWords = WordAmplitudeAtFullLevel() * tone.amplitude / FullLevelAmplitude;
    const std::int32_t step = TicksPerSample(tone.frequencyHz);
    const double frequencyHz = SoundingFrequencyHz(step);
    auto add = [&](int order, double gain) {
      components.push_back({.amplitudeWords = amplitudeWords * gain,
                            .tick = MultipleOfTicks(order, phaseTicks[channel]),
                            .ticksPerSample = MultipleOfTicks(order, step)});
    };
    add(1, PathGain(*path, frequencyHz));
    for (const Harmonic& harmonic : figures.harmonics[channel]) {
      const double harmonicHz = harmonic.order * frequencyHz;
      // The microphone inputs' anti-alias filters keep out what lies at or above Nyquist.
      if (harmonicHz >= NyquistHz) continue;
      add(harmonic.order, DbToGain(harmonic.levelDb) * PathGain(*path, harmonicHz));
    }
  }
  const double sensitivity = DbToGain(figures.sensitivityDb[microphone]);
  for (Sinusoid& component : components) component.amplitudeWords *= sensitivity;
}

}  // namespace

AcousticBench::AcousticBench(const Config& config)
    : figures_(UnitFiguresOf(config)), calibrators_(config.calibrators), noise_(config.seed) {}

void AcousticBench::RestartGenerators() { phaseTicks_.fill(0); }

void AcousticBench::Record(const std::array<ChannelTone, ChannelCount>& tones, std::int32_t pairs,
                           std::vector<std::int32_t>& words) {
  const std::array<std::int32_t, ChannelCount> step = {TicksPerSample(tones[0].frequencyHz),
                                                       TicksPerSample(tones[1].frequencyHz)};
  const std::int32_t recorded = std::max(pairs, 0);
  std::size_t cycleValues = 0;
  for (int microphone = 0; microphone < MicrophoneCount; ++microphone) {
    ComponentsAtMicrophone(figures_, microphone, tones, phaseTicks_, calibrators_[microphone],
                           calibratorTicks_[microphone], heard_[microphone]);
    for (Sinusoid& component : heard_[microphone]) {
      component.cycleStart = cycleValues;
      component.cycleLength = SineOfTicks::CycleLength(component.ticksPerSample, recorded);
      cycleValues += static_cast<std::size_t>(component.cycleLength);
    }
  }
  cycles_.clear();
  cycles_.reserve(cycleValues);
  for (const std::vector<Sinusoid>& components : heard_) {
    for (const Sinusoid& component : components)
      sines_.AppendCycle(component.tick, component.ticksPerSample, recorded, cycles_);
  }
  const double noiseRms =
      figures_.noiseRmsDb ? WordAmplitudeAtFullLevel() * DbToGain(*figures_.noiseRmsDb) : 0.0;
  // Word 0 of each pair is microphone 2's.
  constexpr std::array<int, MicrophoneCount> microphoneOfSlot = {1, 0};

  // Every word is written below, a block of pairs at a time: first what each microphone hears,
  // sinusoid after sinusoid along the block, then its noise in the order of the words.
  words.resize(2 * static_cast<std::size_t>(recorded));
  std::array<std::array<double, PairsPerBlock>, MicrophoneCount> heardValues;
  for (std::int32_t first = 0; first < recorded; first += PairsPerBlock) {
    const std::int32_t count = std::min(PairsPerBlock, recorded - first);
    for (int microphone = 0; microphone < MicrophoneCount; ++microphone) {
      double* values = heardValues[microphone].data();
      std::fill_n(values, count, figures_.offsetWords[microphone]);
      for (Sinusoid& component : heard_[microphone])
        AddSinusoid(component, cycles_.data(), count, values);
    }
    for (std::int32_t pair = 0; pair < count; ++pair) {
      for (int slot = 0; slot < MicrophoneCount; ++slot) {
        double value = heardValues[microphoneOfSlot[slot]][static_cast<std::size_t>(pair)];
        if (noiseRms > 0.0) value += noiseRms * noise_.Next();
        words[2 * static_cast<std::size_t>(first + pair) + slot] = ToWord(value);
      }
    }
  }
  for (int channel = 0; channel < ChannelCount; ++channel)
    phaseTicks_[channel] = TicksAfter(phaseTicks_[channel], step[channel], recorded);
  for (int microphone = 0; microphone < MicrophoneCount; ++microphone) {
    if (const std::optional<Calibrator>& calibrator = calibrators_[microphone]) {
      calibratorTicks_[microphone] = TicksAfter(calibratorTicks_[microphone],
                                                TicksPerSample(calibrator->frequencyHz), recorded);
    }
  }
}

}  // namespace quorva_sim
