// The sine of a phase in whole ticks of a cycle, sin(2 pi tick / SampleRateHz), each tick's value
// computed at its first use and kept: a recording visits few of a cycle's ticks (a 1000 Hz tone
// 24 of 24000), so a process that records once computes those alone, and one that records all
// day computes each at most once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quorva_sim {

class SineOfTicks {
 public:
  SineOfTicks();

  // Makes ready the ticks that `count` steps of `ticksPerSample` from `tick` visit; ticks and
  // steps lie in one cycle.
  void Prepare(std::int32_t tick, std::int32_t ticksPerSample, std::int32_t count);

  // A tick made ready by Prepare.
  double operator[](std::int32_t tick) const { return values_[static_cast<std::size_t>(tick)]; }

 private:
  // Left unwritten until a tick's first use, so that the pages of ticks never visited are never
  // touched.
  std::unique_ptr<double[]> values_;
  std::vector<bool> known_;
};

}  // namespace quorva_sim
