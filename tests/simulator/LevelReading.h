// The test module's reading of one microphone's recording, redone here independently of the
// simulator: samples minus their mean, times 2000, a Hann window of phase k - 1 over 8192 slots,
// the forward transform divided by 8192, a bin of magnitude m read as
// 20 log10(m * 1.414 * 1.5 / 4295000 / 2000 / 0.00002) + 6 dB SPL (-94 below the floor ratio).
#pragma once

#include <span>
#include <vector>

namespace simtest {

inline constexpr double BinWidthHz = 24000.0 / 8192.0;

class LevelReading {
 public:
  explicit LevelReading(std::span<const double> samples);
  double LevelDbSpl(int bin) const;
  // THD in percent over harmonics 2 to 21 whose bins lie below 4096, as the test module reads it.
  double ThdPercent(int fundamentalBin) const;

 private:
  std::vector<double> windowed_;
};

// The amplitude of the sinusoid that makes `cycles` whole cycles in the first `length` samples,
// by a plain transform over exactly those samples: free of leakage from components that make
// whole cycles too, so it measures the recorded sinusoids themselves.
double AmplitudeOfWholeCycles(std::span<const double> samples, int length, int cycles);

}  // namespace simtest
