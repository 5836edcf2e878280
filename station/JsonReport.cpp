/*
 * Converts a run into a JSON tree from the bottom up, points into steps and steps into the report,
 * and then into text. Figure turns absent and non-finite numbers into null along the way. The
 * identity merges the shared lines of IdentityLines with arrays that give checks and corrections
 * in parts.
 */
#include "station/JsonReport.h"

#include <cmath>

#include "station/IdentityLines.h"
#include "station/PointText.h"
#include "station/StepKinds.h"

namespace station {

namespace {

using json = nlohmann::json;

// JSON has no form for NaN or infinity, so both become null like an absent value.
json Figure(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

json PointJson(const PointResult& point) {
  json readings = json::array();
  // A null keeps its place, so later readings keep their index.
  for (double r : point.readings) readings.push_back(Figure(r));
  return {{"quantity", QuantityName(point.quantity)},
          {"frequency_hz", point.frequencyHz},
          {"value", Figure(point.statistics.mean)},
          {"readings", readings},
          {"count", point.statistics.count},
          {"mean", Figure(point.statistics.mean)},
          {"standard_deviation", Figure(point.statistics.standardDeviation)},
          {"spread", Figure(point.statistics.spread)},
          {"lower", Figure(point.limits.lower)},
          {"upper", Figure(point.limits.upper)},
          {"standard_deviation_limit", Figure(point.standardDeviationLimit)},
          {"margin", Figure(point.margin)},
          {"verdict", VerdictText(point.verdict)}};
}

json StepJson(const StepResult& step) {
  // Starts as an explicit array: a default json value is null, and a step without points would
  // then give null instead of [].
  json points = json::array();
  for (const PointResult& point : step.points) points.push_back(PointJson(point));
  // The settings are stored as JSON text and parsed here, so they nest as values and not as one
  // quoted string. Text that does not parse throws.
  json result = {{"index", step.index},
                 {"name", step.name},
                 {"kind", StepKindName(step.kind)},
                 {"settings", json::parse(step.settingsJson)},
                 {"verdict", VerdictText(step.verdict)},
                 {"points", points}};
  // The kind decides whether the key exists; a tone step with no levels still gets an empty array.
  if (ReportsOf(step.kind).spectrum) {
    json spectrum = json::array();
    for (double level : step.spectrum) spectrum.push_back(Figure(level));
    result["spectrum_db_spl"] = spectrum;
  }
  return result;
}

json IdentityJson(const RunIdentity& id) {
  json calibrations = json::array();
  for (const CalibrationRecord& check : id.calibrations)
    calibrations.push_back({{"microphone", check.microphone},
                            {"check", check.id},
                            {"checked_at_utc", check.checkedAtUtc},
                            {"reference_level_db", check.referenceLevelDb},
                            {"frequency_hz", check.frequencyHz},
                            {"offset_db", check.offsetDb.value()}});
  json corrections = json::array();
  for (const CorrectionUse& correction : id.corrections)
    corrections.push_back({{"microphone", correction.microphone},
                           {"file", correction.fileName},
                           {"sha256", correction.sha256}});
  // The plan's name is added here because IdentityLines has no line for it.
  json identity = {
      {"plan_name", id.planName}, {"calibrations", calibrations}, {"corrections", corrections}};
  // Lines with `field` false are skipped, as the two arrays already hold their content.
  for (const IdentityLine& line : IdentityLines(id))
    if (line.field) identity[line.key] = line.value;
  return identity;
}

}  // namespace

json RunReportJson(const RunResult& run) {
  json steps = json::array();
  for (const StepResult& step : run.steps) steps.push_back(StepJson(step));
  // Without a verdict the key stays, with null; both branches are wrapped in json to share one
  // type.
  return {{"format", RunReportFormat},
          {"identity", IdentityJson(run.identity)},
          {"verdict", run.verdict ? json(VerdictText(*run.verdict)) : json(nullptr)},
          {"steps", steps}};
}

std::string RunReportText(const RunResult& run) {
  return RunReportJson(run).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace station
