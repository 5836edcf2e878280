// A store's points for a spreadsheet or a script: one row per point, each with its run's
// identity, so that no reader needs a join. CSV (RFC 4180, a header row) or a JSON array of
// objects with the same names.
#pragma once

#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace store {

std::string PointsAsCsv(const std::vector<PointRow>& points);
std::string PointsAsJson(const std::vector<PointRow>& points);

}  // namespace store
