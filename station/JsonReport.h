// The whole result as one JSON object, for machines: the identity, every step with its settings
// and every point with its readings, statistics, limits, margin and verdict. Numbers in full;
// null for a value that is absent or not finite.
#pragma once

#include <nlohmann/json.hpp>

#include "station/Results.h"

namespace station {

// {"format": "quorva-run-report", "identity": {...}, "verdict": "PASS"|"FAIL"|null,
//  "steps": [{"index", "name", "kind", "settings", "verdict", "points": [...],
//             "spectrum_db_spl" (tone steps)}]}
nlohmann::json RunReportJson(const RunResult& run);

// The report's "format" value.
inline constexpr const char* RunReportFormat = "quorva-run-report";

// The JSON text, one line; text that is not UTF-8 (from the device library's version, say) is
// replaced, never an error.
std::string RunReportText(const RunResult& run);

}  // namespace station
