// How every output names the calibration a measurement applied, in one line of text: the
// calibrator check by its store id, date and offset, the correction curve by its file and digest;
// and what a check read.
// Inline: quorva-measure's own outputs use it where the station library is not built.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "station/Results.h"

namespace station {

// Decimals of an offset in a line: a thousandth of a dB, finer than a check repeats.
inline constexpr int OffsetTextDecimals = 3;

// "check 3 of 2026-12-20T13:25:31Z, offset +0.800 dB"
inline std::string CheckText(const CalibrationRecord& check) {
  char offset[64];
  const std::string head = "check " + std::to_string(check.id) + " of " + check.checkedAtUtc;
  if (!check.offsetDb) return head + ", refused";
  const auto end = std::to_chars(offset, offset + sizeof offset, *check.offsetDb,
                                 std::chars_format::fixed, OffsetTextDecimals);
  return head + ", offset " + (std::signbit(*check.offsetDb) ? "" : "+") +
         std::string(offset, end.ptr) + " dB";
}

// "mic1.txt, SHA-256 9f86d0..."
inline std::string CorrectionText(const CorrectionUse& correction) {
  return correction.fileName + ", SHA-256 " + correction.sha256;
}

// The level a check read, the mean of its readings, and how far they spread (the highest minus
// the lowest); none for a check refused before every recording held the tone.
struct ReadingSummary {
  double levelDb = 0.0;
  double spreadDb = 0.0;
};

inline std::optional<ReadingSummary> SummariseReadings(const std::vector<double>& readings) {
  if (readings.empty()) return std::nullopt;
  const auto [lowest, highest] = std::minmax_element(readings.begin(), readings.end());
  double sum = 0.0;
  for (const double reading : readings) sum += reading;
  return ReadingSummary{sum / static_cast<double>(readings.size()), *highest - *lowest};
}

// What a report says of a microphone measured without a check.
inline constexpr const char* NoCheckText = "none";

}  // namespace station
