// How every output names the calibration a measurement applied, in one line of text: the
// calibrator check by its store id, date and offset, the correction curve by its file and digest.
// Inline: quorva-measure's own outputs use it where the station library is not built.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

#include "station/Results.h"

namespace station {

// Decimals of an offset in a line: a thousandth of a dB, finer than a check repeats.
inline constexpr int OffsetTextDecimals = 3;

// "check 3 of 2026-12-20T13:25:31Z, offset +0.800 dB"
inline std::string CheckText(const CalibrationRecord& check) {
  char offset[64];
  const auto end = std::to_chars(offset, offset + sizeof offset, check.offsetDb,
                                 std::chars_format::fixed, OffsetTextDecimals);
  return "check " + std::to_string(check.id) + " of " + check.checkedAtUtc + ", offset " +
         (std::signbit(check.offsetDb) ? "" : "+") + std::string(offset, end.ptr) + " dB";
}

// "mic1.txt, SHA-256 9f86d0..."
inline std::string CorrectionText(const CorrectionUse& correction) {
  return correction.fileName + ", SHA-256 " + correction.sha256;
}

// What a report says of a microphone measured without a check.
inline constexpr const char* NoCheckText = "none";

}  // namespace station
