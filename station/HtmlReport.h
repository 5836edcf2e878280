// The run as one self-contained HTML page a person reads: the verdict in large type, then the
// failing points worst first and the steps a stopped run did not measure, the identity (a long
// serial wrapping within the page), a table per step and, for every sweep, an SVG plot of the
// measured curve on its mask with the failing points in red. No script, and nothing loaded from
// elsewhere.
#pragma once

#include <string>

#include "station/Results.h"

namespace station {

// The page. Each point of a sweep's plot is an SVG circle of class "point pass" or "point fail"
// at PlotX, PlotY (SweepPlot.h) of its frequency and mean; the verdict is the text of the element
// with id "verdict".
std::string HtmlPage(const RunResult& run);

}  // namespace station
