#include "simulator/SineOfTicks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "quorvadll/WordScale.h"

namespace quorva_sim {
namespace {

using quorva_dll::SampleRateHz;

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
    : values_(new double[SampleRateHz]), known_(static_cast<std::size_t>(SampleRateHz)) {}

void SineOfTicks::Prepare(std::int32_t tick, std::int32_t ticksPerSample, std::int32_t count) {
  // The phase comes back to `tick` after one cycle over the step's common divisor with it.
  const std::int32_t period = SampleRateHz / std::gcd(ticksPerSample, SampleRateHz);
  const std::int32_t visited = std::min(count, period);
  for (std::int32_t step = 0; step < visited; ++step) {
    const auto slot = static_cast<std::size_t>(tick);
    if (!known_[slot]) {
      values_[slot] = SineOfTick(tick);
      known_[slot] = true;
    }
    tick += ticksPerSample;
    if (tick >= SampleRateHz) tick -= SampleRateHz;
  }
}

}  // namespace quorva_sim
