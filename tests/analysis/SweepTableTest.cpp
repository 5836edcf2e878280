// The sweep's frequencies and the bins they are read on, and the lines of its results table.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Sweep.h"

namespace {

using analysis::SweepEntry;
using analysis::SweepResultTable;
using Lines = std::vector<std::string>;

// This is 2.9296875, or 375 / 128, which a double holds exactly, so the halfway cases below really
// are halfway.
constexpr double BinWidth = 24000.0 / 8192;

// The bin is the frequency over the bin width, rounded: 250 / 2.9296875 = 85.33 gives 85, and 500
// gives 170.67, so 171.
TEST(SweepFrequencies, ElevenStepsFrom250To10000HzEachOnItsNearestBin) {
  const std::vector<double> frequencies = {250,  500,  750,  1000, 1500, 2000,
                                           3000, 4000, 6000, 8000, 10000};
  const std::vector<int> bins = {85, 171, 256, 341, 512, 683, 1024, 1365, 2048, 2731, 3413};
  // ASSERT rather than EXPECT, because the loop indexes both lists of eleven by step and must not
  // run if there are more steps.
  ASSERT_EQ(analysis::SweepSteps, 11);
  for (std::int32_t step = 1; step <= analysis::SweepSteps; ++step) {
    const auto i = static_cast<std::size_t>(step - 1);
    EXPECT_EQ(analysis::SweepFrequency(step), frequencies[i]) << "step " << step;
    EXPECT_EQ(analysis::FrequencyBin(frequencies[i], BinWidth), bins[i]) << "step " << step;
  }
  // Steps count from 1, so 0 and 12 are the nearest values outside the range on either side.
  EXPECT_THROW(analysis::SweepFrequency(0), std::out_of_range);
  EXPECT_THROW(analysis::SweepFrequency(12), std::out_of_range);
}

// 2.5 is the case that tells rounding to even from rounding half up, which would give 3; 3.5 goes
// to 4 under both, but not if halves were rounded down.
TEST(SweepFrequencies, ABinHalfwayBetweenTwoGoesToTheEvenOne) {
  EXPECT_EQ(analysis::FrequencyBin(2.5 * BinWidth, BinWidth), 2);
  EXPECT_EQ(analysis::FrequencyBin(3.5 * BinWidth, BinWidth), 4);
  EXPECT_EQ(analysis::FrequencyBin(3.4 * BinWidth, BinWidth), 3);
}

// One table entry with the intensity it was played at, and the exact text expected. The entry's
// level is optional: nullopt means no reading.
struct RowCase {
  const char* name;
  SweepEntry entry;
  std::int16_t intensity;
  std::string row;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RowCase;
// failures then show the case's name instead of the struct's raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class SweepTableRows : public testing::TestWithParam<RowCase> {};

TEST_P(SweepTableRows, SixPartsWithTheirMinimumWidths) {
  const RowCase& c = GetParam();
  EXPECT_EQ(analysis::SweepTableRow(c.entry, c.intensity), c.row);
}

// The difference is the intensity less the level, rounded to a whole number with halves to even:
// 80 - 83.52 = -3.52 shows -4, and 80 - 77.5 = 2.5 shows 2. Frequencies go to a multiple of five
// the same way: 1002.5 / 5 = 200.5 becomes 200, so 1000, while 1007.5 / 5 = 201.5 becomes 202, so
// 1010. The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, SweepTableRows,
    testing::Values(
        RowCase{"TheDesignsExample", {250, 83.52}, 80, "  250 Hz    83.52 dB SPL   Dif:    -4 dB"},
        RowCase{"EntryZeroIsTheClickRow", {0, 0.0}, 0, "Click        0.00 dB SPL   Dif:     0 dB"},
        RowCase{"ClickRowDifferenceIsTheIntensity",
                {0, 0.0},
                90,
                "Click        0.00 dB SPL   Dif:    90 dB"},
        RowCase{"FiveDigitFrequencyFillsItsColumn",
                {10000, 79.8},
                80,
                "10000 Hz    79.80 dB SPL   Dif:     0 dB"},
        RowCase{"FrequencyToAMultipleOfFiveDown",
                {1002.4, 10},
                10,
                " 1000 Hz    10.00 dB SPL   Dif:     0 dB"},
        RowCase{"FrequencyHalfwayToTheEvenMultiple",
                {1002.5, 10},
                10,
                " 1000 Hz    10.00 dB SPL   Dif:     0 dB"},
        RowCase{"FrequencyHalfwayUpToTheEvenMultiple",
                {1007.5, 10},
                10,
                " 1010 Hz    10.00 dB SPL   Dif:     0 dB"},
        RowCase{
            "DifferenceHalfwayToEven", {500, 77.5}, 80, "  500 Hz    77.50 dB SPL   Dif:     2 dB"},
        RowCase{"NegativeLevel", {750, -94.0}, 80, "  750 Hz   -94.00 dB SPL   Dif:   174 dB"},
        RowCase{"LongNumbersAreNotCut",
                {123456, 123456.789},
                -5,
                "123455 Hz   123456.79 dB SPL   Dif:-123462 dB"},
        RowCase{"NoReadingShowsDashes",
                {500, std::nullopt},
                80,
                "  500 Hz        - dB SPL   Dif:     - dB"}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// A table as a sweep leaves it: entries 1 to `stored` from the sweep's frequencies, the rest
// empty.
SweepResultTable AfterSweep(int stored, double level) {
  // Entry 0 is left as value-initialized, with frequency 0, which is what prints as the click row.
  SweepResultTable results{};
  for (int i = 1; i < analysis::SweepEntryCount; ++i)
    results[static_cast<std::size_t>(i)].Frequency = analysis::EmptyEntryFrequency;
  // `stored` may not exceed the number of steps, since SweepFrequency throws beyond it.
  for (int s = 1; s <= stored; ++s)
    results[static_cast<std::size_t>(s)] = {analysis::SweepFrequency(s), level};
  return results;
}

// A sweep count of 0 still lists entry 0, so the table is never without its click row.
TEST(SweepTable, BeforeAnySweepTheHeadingAndTheClickRow) {
  EXPECT_EQ(
      analysis::SweepTableLines(SweepResultTable{}, 0, 0),
      (Lines{"Results From Multifrquency Sweep: ", "Click        0.00 dB SPL   Dif:     0 dB"}));
}

// The click row's level is 0, so its difference is the whole intensity, 80; the others have 80 -
// 79.8 = 0.2, shown as 0.
TEST(SweepTable, AfterAFullSweepTheClickRowAndElevenFrequencies) {
  EXPECT_EQ(
      analysis::SweepTableLines(AfterSweep(11, 79.8), analysis::SweepSteps, 80),
      (Lines{"Results From Multifrquency Sweep: ", "Click        0.00 dB SPL   Dif:    80 dB",
             "  250 Hz    79.80 dB SPL   Dif:     0 dB", "  500 Hz    79.80 dB SPL   Dif:     0 dB",
             "  750 Hz    79.80 dB SPL   Dif:     0 dB", " 1000 Hz    79.80 dB SPL   Dif:     0 dB",
             " 1500 Hz    79.80 dB SPL   Dif:     0 dB", " 2000 Hz    79.80 dB SPL   Dif:     0 dB",
             " 3000 Hz    79.80 dB SPL   Dif:     0 dB", " 4000 Hz    79.80 dB SPL   Dif:     0 dB",
             " 6000 Hz    79.80 dB SPL   Dif:     0 dB", " 8000 Hz    79.80 dB SPL   Dif:     0 dB",
             "10000 Hz    79.80 dB SPL   Dif:     0 dB"}));
}

// The count passed is still the full eleven, so it is the first empty entry, number 4, that must
// end the list.
TEST(SweepTable, AStoppedSweepListsTheEntriesStoredSoFar) {
  EXPECT_EQ(
      analysis::SweepTableLines(AfterSweep(3, 90.0), analysis::SweepSteps, 90),
      (Lines{"Results From Multifrquency Sweep: ", "Click        0.00 dB SPL   Dif:    90 dB",
             "  250 Hz    90.00 dB SPL   Dif:     0 dB", "  500 Hz    90.00 dB SPL   Dif:     0 dB",
             "  750 Hz    90.00 dB SPL   Dif:     0 dB"}));
}

// Every entry is filled here, so no empty one can end the list and only the two limits are at
// work.
TEST(SweepTable, RowsEndAtTheSweepCountAndAtTheEndOfTheTable) {
  SweepResultTable results{};
  for (int i = 1; i < analysis::SweepEntryCount; ++i)
    results[static_cast<std::size_t>(i)] = {1000.0, 50.0};
  // The count is the last entry listed, not the number of rows: 2 gives the heading and entries 0,
  // 1 and 2. A count of 1000 must stop at the table's end instead of reading past it.
  EXPECT_EQ(analysis::SweepTableLines(results, 2, 50).size(), 1u + 3u);
  EXPECT_EQ(analysis::SweepTableLines(results, 1000, 50).size(),
            1u + static_cast<std::size_t>(analysis::SweepEntryCount));
}

}  // namespace
