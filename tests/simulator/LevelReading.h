// The test module's reading of one microphone's recording, through the analysis library the test
// module itself uses: the split of the words, the window, transform and levels, and THD.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/Constants.h"
#include "tests/simulator/SimulatorTestSupport.h"

namespace simtest {

inline constexpr double BinWidthHz = analysis::BinWidthHz;

class LevelReading {
 public:
  // words: a recording, microphone 2 first in every pair; microphone: Microphone1 or Microphone2.
  LevelReading(std::span<const std::int32_t> words, int microphone);
  double LevelDbSpl(int bin) const;
  // The level of a tone anywhere near `centreBin`: the power of the bins within `halfWidth` of
  // it, over the power those bins hold of a tone on `centreBin` relative to that bin's, so that
  // a tone between bins reads its whole level.
  double BandLevelDbSpl(int centreBin, int halfWidth) const;
  // THD in percent over harmonics 2 to 21 whose bins lie below the top bin.
  double ThdPercent(int fundamentalBin) const;

 private:
  analysis::SignalArray spectrum_{};
};

// The amplitude of the sinusoid that makes `cycles` whole cycles in the first `length` samples,
// by a plain transform over exactly those samples: free of leakage from components that make
// whole cycles too, so it measures the recorded sinusoids themselves.
double AmplitudeOfWholeCycles(std::span<const double> samples, int length, int cycles);

}  // namespace simtest
