// The words and numbers every report uses for a point, a step and a verdict, so that the text,
// JSON, JUnit and HTML reports say the same (the names and units themselves are in ResultNames.h).
#pragma once

#include <optional>
#include <string>

#include "station/ResultNames.h"
#include "station/Results.h"

namespace station {

// A value with two decimals, "-" for none or one that is not finite.
std::string FigureText(std::optional<double> value);

// Why a failing point fails, in one line: "distortion_percent at 1000 Hz: 3.20 % above the upper
// limit 3.00 % (margin -0.20)".
std::string FailureText(const PointResult& point);

}  // namespace station
