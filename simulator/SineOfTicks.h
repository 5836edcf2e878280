// The sine of a phase in whole ticks of a cycle, sin(2 pi tick / SampleRateHz), as the cycle of
// values a tone visits: a recording reads a tone's cycle round and round. A cycle of few ticks
// (a 1000 Hz tone visits 24 of 24000) is computed afresh each time, in a few cache lines; the
// ticks of a longer one are kept from their first use, so that a program recording all day
// computes each at most once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quorva_sim {

class SineOfTicks {
 public:
  SineOfTicks();

  // The ticks `count` steps of `ticksPerSample` from `tick` visit, up to one period, appended to
  // `cycle`; ticks and steps lie in one cycle.
  void AppendCycle(std::int32_t tick, std::int32_t ticksPerSample, std::int32_t count,
                   std::vector<double>& cycle);

  // How many values AppendCycle appends.
  static std::int32_t CycleLength(std::int32_t ticksPerSample, std::int32_t count);

 private:
  double KeptSine(std::int32_t tick);

  // Left unwritten until a tick's first use, so that the pages of ticks never visited are never
  // touched.
  std::unique_ptr<double[]> kept_;
  std::vector<bool> known_;
};

}  // namespace quorva_sim
