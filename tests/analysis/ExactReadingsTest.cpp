// The analysis gives the same bits on every platform: the fixed recording's readings against
// the table written on Linux.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Sweep.h"
#include "tests/analysis/FixedRecording.h"

namespace {

using fixedrecording::Reading;

// Indexed like the readings: entry 0 is microphone 1, entry 1 is microphone 2.
const Reading ExactReadings[] = {
#include "tests/analysis/ExactReadings.inc"
};

// Compares bit patterns instead of values, so 0.0 and -0.0 differ, while a NaN matches a NaN of
// the same bits. A failure prints both numbers as hexadecimal literals, which show a difference in
// the last bit.
testing::AssertionResult SameBits(double got, double table) {
  if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(table))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << fixedrecording::HexLiteral(got) << ", the table has "
                                     << fixedrecording::HexLiteral(table);
}

class ExactReadingsTest : public testing::Test {
 protected:
  // The recording is analysed once for the whole suite; the tests only read the result.
  static void SetUpTestSuite() { readings_ = fixedrecording::ReadFixedRecording(); }
  static inline std::array<Reading, 2> readings_{};
};

TEST_F(ExactReadingsTest, EveryLevelOfBothMicrophonesHasTheTablesBits) {
  for (std::size_t mic = 0; mic < readings_.size(); ++mic) {
    SCOPED_TRACE("microphone " + std::to_string(mic + 1));
    const Reading& got = readings_[mic];
    const Reading& table = ExactReadings[mic];
    // Differing bins are collected first, so that one broken step gives a single message and not
    // one for each bin.
    std::vector<std::size_t> differing;
    for (std::size_t bin = 0; bin < got.Levels.size(); ++bin)
      if (!SameBits(got.Levels[bin], table.Levels[bin])) differing.push_back(bin);
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(differing.empty())
        << differing.size() << " bins differ, the first " << differing.front() << ": "
        << SameBits(got.Levels[differing.front()], table.Levels[differing.front()]).message();
    EXPECT_TRUE(SameBits(got.TimeAmp, table.TimeAmp)) << "TimeAmp";
    EXPECT_EQ(got.MaxBin, table.MaxBin);
    EXPECT_TRUE(SameBits(got.MaxLevel, table.MaxLevel)) << "MaxLevel";
    EXPECT_TRUE(SameBits(got.TimeLevel, table.TimeLevel)) << "TimeLevel";
    EXPECT_TRUE(SameBits(got.ThdPercent, table.ThdPercent)) << "THD";
    EXPECT_EQ(got.ThdBins, table.ThdBins);
    EXPECT_TRUE(SameBits(got.TdcPercent, table.TdcPercent)) << "TDC";
    EXPECT_EQ(got.TdcBins, table.TdcBins);
  }
}

// The table is a reading of the tones, not of silence: each microphone's maximum lies on its
// tone's bin.
TEST_F(ExactReadingsTest, TheMaximaLieOnTheTonesBins) {
  // Index 0 is microphone 1 with the 1000 Hz triangle, index 1 microphone 2 with the 300 Hz square
  // wave.
  EXPECT_EQ(readings_[0].MaxBin, analysis::FrequencyBin(1000.0, analysis::BinWidthHz));
  EXPECT_EQ(readings_[1].MaxBin, analysis::FrequencyBin(300.0, analysis::BinWidthHz));
}

}  // namespace
