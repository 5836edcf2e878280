/*
 * Maps sweep steps to frequencies and frequencies to bins, and lays out the results as text.
 * SweepTableLines walks the entries from 0 and hands each to SweepTableRow, which joins the
 * frequency column, the level and the difference from the intensity. Padding the columns to
 * minimum widths keeps the rows aligned.
 */
#include "analysis/Sweep.h"

#include <cstddef>

#include "conversions/Conversions.h"

using conversions::FormatFixed;
using conversions::RoundHalfEven;
using conversions::RoundToInt;

namespace analysis {
namespace {

// Frequencies are listed to a multiple of this.
constexpr double TableFrequencyStep = 5.0;
constexpr int FrequencyWidth = 5;
constexpr int LevelWidth = 6;
constexpr int LevelDecimals = 2;
constexpr int DifferenceWidth = 6;
// The frequency column of entry 0, which no sweep writes.
constexpr const char* ClickColumn = "Click    ";
constexpr const char* NoReading = "-";

std::string RightAligned(const std::string& text, int width) {
  const auto size = static_cast<int>(text.size());
  return size < width ? std::string(static_cast<std::size_t>(width - size), ' ') + text : text;
}

std::string FrequencyColumn(double frequency) {
  if (frequency == 0.0) return ClickColumn;
  // 252.7 Hz is 50.54 steps, which rounds to 51 and is listed as 255.
  return FormatFixed(RoundHalfEven(frequency / TableFrequencyStep) * TableFrequencyStep, 0,
                     FrequencyWidth) +
         " Hz ";
}

}  // namespace

double SweepFrequency(std::int32_t step) {
  // Step 0 wraps to a huge index in the cast, so at() throws for it as for a step past the last.
  return SweepFrequencies.at(static_cast<std::size_t>(step - 1));
}

int FrequencyBin(double frequency, double binWidth) { return RoundToInt(frequency / binWidth); }

std::string SweepTableRow(const SweepEntry& entry, std::int16_t intensity) {
  const std::string level = entry.Level ? FormatFixed(*entry.Level, LevelDecimals, LevelWidth)
                                        : RightAligned(NoReading, LevelWidth);
  // An intensity of 70 and a level of 67.6 leave 2.4, shown as 2; a level well above the intensity
  // shows as negative.
  const std::string difference =
      entry.Level ? FormatFixed(RoundHalfEven(intensity - *entry.Level), 0, DifferenceWidth)
                  : RightAligned(NoReading, DifferenceWidth);
  return FrequencyColumn(entry.Frequency) + "  " + level + " dB SPL   Dif:" + difference + " dB";
}

std::vector<std::string> SweepTableLines(const SweepResultTable& results, std::int32_t sweepCount,
                                         std::int16_t intensity) {
  std::vector<std::string> lines{SweepTableHeading};
  // The index is tested against the table size before the entry is read; sweepCount itself is
  // included because entry 0 comes before step 1's.
  for (std::int32_t i = 0; i <= sweepCount && i < SweepEntryCount &&
                           results[static_cast<std::size_t>(i)].Frequency != EmptyEntryFrequency;
       ++i) {
    lines.push_back(SweepTableRow(results[static_cast<std::size_t>(i)], intensity));
  }
  return lines;
}

}  // namespace analysis
