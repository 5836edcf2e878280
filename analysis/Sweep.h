// The multifrequency sweep's numbers and texts: its eleven frequencies, the bin each is read on,
// the table of its results and the lines that list them. A console measurement prints the same
// lines as the window's table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace analysis {

// The frequencies in Hz of the sweep's steps 1 to 11, in the order they are played.
inline constexpr std::array<double, 11> SweepFrequencies = {
    250.0, 500.0, 750.0, 1000.0, 1500.0, 2000.0, 3000.0, 4000.0, 6000.0, 8000.0, 10000.0};
inline constexpr std::int32_t SweepSteps = static_cast<std::int32_t>(SweepFrequencies.size());

// The pause before each step's recording, and the one after it, in milliseconds.
inline constexpr int SweepPauseMs = 1000;

// The frequency of step s, counted from 1.
double SweepFrequency(std::int32_t step);

// The spectrum bin nearest `frequency`: frequency / binWidth, halves to the even neighbour.
int FrequencyBin(double frequency, double binWidth);

// One entry of the results: the tone's frequency and the level read at it. A step whose recording
// failed holds no reading.
struct SweepEntry {
  double Frequency = 0.0;
  std::optional<double> Level = 0.0;
  friend bool operator==(const SweepEntry&, const SweepEntry&) = default;
};

// A Frequency of EmptyEntryFrequency marks an entry the last sweep did not reach.
inline constexpr double EmptyEntryFrequency = -1.0;
// Entries 0 to 300; step s writes entry s, entry 0 is never written.
inline constexpr int SweepEntryCount = 301;
using SweepResultTable = std::array<SweepEntry, SweepEntryCount>;

inline constexpr const char* SweepTableHeading = "Results From Multifrquency Sweep: ";

// One row of the table: the frequency column (the frequency to a multiple of 5 Hz in 5
// characters and " Hz ", or "Click    " for a frequency of exactly 0), "  ", the level in 6
// characters with 2 decimals, " dB SPL   Dif:", the difference intensity - level rounded to a
// whole dB in 6 characters, " dB". An entry without a reading shows "-" for the level and the
// difference. The widths are minimum widths.
std::string SweepTableRow(const SweepEntry& entry, std::int16_t intensity);

// The heading, then a row for each entry from 0 while its index is at most sweepCount and its
// Frequency is not EmptyEntryFrequency.
std::vector<std::string> SweepTableLines(const SweepResultTable& results, std::int32_t sweepCount,
                                         std::int16_t intensity);

}  // namespace analysis
