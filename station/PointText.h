// The words and numbers every report uses for a point, a step and a verdict, so that the text,
// JSON, JUnit and HTML reports say the same.
#pragma once

#include <optional>
#include <string>

#include "station/Results.h"

namespace station {

// "PASS" or "FAIL".
const char* VerdictText(Verdict verdict);
// "tone", "sweep" or "balance".
const char* StepKindName(StepKind kind);
// The quantity's name with its unit, as the JSON report's keys read: "level_db_spl",
// "max_frequency_hz", "distortion_percent", "level_difference_db".
const char* QuantityName(Quantity quantity);
// Its unit as a person reads it: "dB SPL", "Hz", "%", "dB".
const char* QuantityUnit(Quantity quantity);

// A value with two decimals, "-" for none or one that is not finite.
std::string FigureText(std::optional<double> value);

// Why a failing point fails, in one line: "distortion_percent at 1000 Hz: 3.20 % above the upper
// limit 3.00 % (margin -0.20)".
std::string FailureText(const PointResult& point);

}  // namespace station
