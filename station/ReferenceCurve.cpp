/*
 * Converts a reference curve between its JSON and its points. Reading ties each entry to the sweep
 * frequency at the same index, so the points always come out complete and in sweep order. Optional
 * values left out of the file stay absent in the curve and are left out again on writing.
 */
#include "station/ReferenceCurve.h"

#include "analysis/Sweep.h"
#include "station/JsonFields.h"

namespace station {

namespace {

using json = nlohmann::json;

// A frequency is compared with the sweep's, whatever it is.
constexpr Range AnyFrequency{-NoUpperEnd, NoUpperEnd, " Hz"};

}  // namespace

double SweepFrequencyAt(const JsonFields& entry, const std::string& key, std::size_t index) {
  const double f = entry.Number(key, AnyFrequency);
  // Compared exactly, without a tolerance; at() throws for an index past the sweep's end.
  const double expected = analysis::SweepFrequencies.at(index);
  if (f != expected)
    entry.Refuse(key, NumberText(f) + " Hz is not the sweep's frequency " + NumberText(expected) +
                          " Hz at this place");
  return f;
}

ReferenceCurve ReadReferenceCurve(const JsonSource& source) {
  const JsonFields top(source, json::json_pointer());
  top.OnlyKnown({"description", "points"});
  ReferenceCurve curve;
  if (top.Has("description")) curve.description = top.Text("description");
  top.Required("points");
  const json::json_pointer pointsAt = top.Where("points");
  // Fixes the length to the sweep's, so every index of the loop below has an entry and a longer
  // list is not cut short silently.
  RequireArray(source, pointsAt, analysis::SweepFrequencies.size());
  for (std::size_t i = 0; i < analysis::SweepFrequencies.size(); ++i) {
    const JsonFields point(source, pointsAt / i);
    point.OnlyKnown({"frequency_hz", "level_db_spl", "tolerance_db"});
    CurvePoint parsed;
    parsed.frequencyHz = SweepFrequencyAt(point, "frequency_hz", i);
    parsed.levelDbSpl = point.Number("level_db_spl", AnyLevel);
    parsed.toleranceDb = point.OptionalNumber("tolerance_db", LevelSpan);
    curve.points.push_back(parsed);
  }
  return curve;
}

json ReferenceCurveJson(const ReferenceCurve& curve) {
  json points = json::array();
  for (const CurvePoint& point : curve.points) {
    json entry = {{"frequency_hz", point.frequencyHz}, {"level_db_spl", point.levelDbSpl}};
    // No tolerance means no key, which is not the same as a tolerance of 0.
    if (point.toleranceDb) entry["tolerance_db"] = *point.toleranceDb;
    points.push_back(entry);
  }
  json file = json::object();
  if (!curve.description.empty()) file["description"] = curve.description;
  file["points"] = points;
  return file;
}

}  // namespace station
