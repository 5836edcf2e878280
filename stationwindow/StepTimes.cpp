/*
 * Estimates how long a plan's step takes from its settings, and from that the time left and share
 * done. ExpectedDuration picks the PerRepeat overload by the step's kind.
 */
#include "stationwindow/StepTimes.h"

#include <algorithm>

#include "analysis/Sweep.h"
#include "device/ReadBack.h"

namespace stationwindow {

namespace {

// Around each sweep frequency's recording: one settle after the frequency is set, one after.
constexpr int SweepSettlesPerFrequency = 2;

Milliseconds PerRepeat(const station::ToneStep& tone) {
  return Milliseconds(tone.settleMs + device::RecordPauseMs);
}

Milliseconds PerRepeat(const station::SweepStep& sweep) {
  // A settle of 50 ms makes 100 ms and one recording pause per frequency.
  return Milliseconds(static_cast<long long>(analysis::SweepFrequencies.size()) *
                      (SweepSettlesPerFrequency * sweep.settleMs + device::RecordPauseMs));
}

// No estimate: DoneFraction then reports the step as full.
Milliseconds PerRepeat(const station::BalanceStep&) { return Milliseconds(0); }

}  // namespace

Milliseconds ExpectedDuration(const station::PlanStep& step) {
  const Milliseconds each =
      std::visit([](const auto& settings) { return PerRepeat(settings); }, step.settings);
  return each * step.repeats;
}

Milliseconds TimeLeft(Milliseconds expected, Milliseconds elapsed) {
  return std::max(Milliseconds(0), expected - elapsed);
}

double DoneFraction(Milliseconds expected, Milliseconds elapsed) {
  // Keeps the division below from a zero divisor.
  if (expected <= Milliseconds(0)) return 1.0;
  return std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(expected.count()),
                    0.0, 1.0);
}

}  // namespace stationwindow
