#include "simulator/SineOfTicks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "quorvadll/WordScale.h"

namespace quorva_sim {
namespace {

using quorva_dll::SampleRateHz;

// Up to this many ticks a cycle is computed afresh: the kept values of a short cycle lie a page
// apart, and touching a fresh page costs more than a few sines.
constexpr std::int32_t MostTicksComputedAfresh = 256;

// Built from the first quarter cycle so that the values keep the sine's symmetries exactly: a
// tone of -f Hz is the tone of f Hz inverted, word for word.
double SineOfTick(std::int32_t tick) {
  constexpr std::int32_t halfCycle = SampleRateHz / 2;
  constexpr std::int32_t quarterCycle = SampleRateHz / 4;
  double sign = 1.0;
  if (tick >= halfCycle) {
    tick -= halfCycle;
    sign = -1.0;
  }
  if (tick > quarterCycle) tick = halfCycle - tick;
  return sign * std::sin(2.0 * std::numbers::pi * tick / SampleRateHz);
}

}  // namespace

SineOfTicks::SineOfTicks()
    : kept_(new double[SampleRateHz]), known_(static_cast<std::size_t>(SampleRateHz)) {}

std::int32_t SineOfTicks::CycleLength(std::int32_t ticksPerSample, std::int32_t count) {
  // The phase comes back to where it started after one cycle over the step's common divisor
  // with it.
  const std::int32_t period = SampleRateHz / std::gcd(ticksPerSample, SampleRateHz);
  return std::clamp(count, 0, period);
}

void SineOfTicks::AppendCycle(std::int32_t tick, std::int32_t ticksPerSample, std::int32_t count,
                              std::vector<double>& cycle) {
  const std::int32_t length = CycleLength(ticksPerSample, count);
  const bool afresh = length <= MostTicksComputedAfresh;
  for (std::int32_t step = 0; step < length; ++step) {
    cycle.push_back(afresh ? SineOfTick(tick) : KeptSine(tick));
    tick += ticksPerSample;
    if (tick >= SampleRateHz) tick -= SampleRateHz;
  }
}

double SineOfTicks::KeptSine(std::int32_t tick) {
  const auto slot = static_cast<std::size_t>(tick);
  if (!known_[slot]) {
    kept_[slot] = SineOfTick(tick);
    known_[slot] = true;
  }
  return kept_[slot];
}

}  // namespace quorva_sim
