// The report a person reads on standard output: first the failing points, worst first, and the
// steps a stopped run did not measure; then the identity, a table per step, every failing point
// marked at both ends of its line, and the run's verdict last.
#pragma once

#include <ostream>
#include <string>

#include "station/Results.h"

namespace station {

// Marks the failing point's row at its start and after its verdict.
inline constexpr const char* FailMarkStart = ">>> ";
inline constexpr const char* FailMarkEnd = " <<<";

void WriteTextReport(std::ostream& out, const RunResult& run);
std::string TextReport(const RunResult& run);

}  // namespace station
