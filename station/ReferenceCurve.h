// A reference curve file: a level at each of the sweep's eleven frequencies, each with the
// tolerance on either side that `quorva-measure mask` found for it. A plan's sweep names one as
// its limits.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "station/JsonFields.h"
#include "station/JsonSource.h"

namespace station {

struct CurvePoint {
  double frequencyHz = 0.0;
  double levelDbSpl = 0.0;
  std::optional<double> toleranceDb;
};

struct ReferenceCurve {
  std::string description;
  std::vector<CurvePoint> points;  // at the sweep's frequencies, in its order
};

// The frequency of an entry of a mask or curve, which must be the sweep's at that place, so that
// a list cannot be shifted by one step unnoticed; refused otherwise.
double SweepFrequencyAt(const JsonFields& entry, const std::string& key, std::size_t index);

// Reads the curve from its parsed file; throws PlanError naming the file, position and key.
ReferenceCurve ReadReferenceCurve(const JsonSource& source);

// The file's JSON: {"description": ..., "points": [{"frequency_hz", "level_db_spl",
// "tolerance_db"}, ...]}.
nlohmann::json ReferenceCurveJson(const ReferenceCurve& curve);

}  // namespace station
