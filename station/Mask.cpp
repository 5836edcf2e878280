/*
 * Turns run reports of several units into one reference curve. Each report is read and reduced to
 * its sweep's mean levels, its serial is compared with those already taken, and the levels of all
 * units then go through the statistics frequency by frequency. The finished curve is written as
 * JSON and read back before it is returned, so a curve the plan reader refuses ends in a
 * PlanError. Levels are matched to frequencies by index alone, in the order of
 * analysis::SweepFrequencies.
 */
#include "station/Mask.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "analysis/Sweep.h"
#include "station/Excerpt.h"
#include "station/JsonFields.h"
#include "station/JsonReport.h"
#include "station/JsonSource.h"
#include "station/Judgement.h"
#include "station/PointText.h"

namespace station {

namespace {

using json = nlohmann::json;
using Pointer = json::json_pointer;

// A curve is checked as a plan reads it, from the text it is written as.
constexpr const char* MadeCurveName = "(the mask made)";

// The means at the eleven sweep frequencies of the sweep step of a JSON run report: the step
// named `stepName`, or the report's only sweep. Throws PlanError naming the report's file and
// position: not a run report, a failing unit, no such sweep, or several without a name, or a
// level beyond MostLevelDb.
std::vector<double> SweepLevelsOfReport(const JsonSource& report,
                                        const std::optional<std::string>& stepName) {
  const JsonFields top(report, Pointer());
  top.Choice("format", {RunReportFormat});
  if (top.Choice("verdict", {"PASS", "FAIL"}) != "PASS")
    top.Refuse("verdict", "the unit failed its plan; a mask is made from good units only");
  top.Required("steps");
  const json& steps = RequireArray(report, top.Where("steps"), std::nullopt);
  std::optional<Pointer> chosen;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const JsonFields step(report, top.Where("steps") / i);
    if (step.Text("kind") != StepKindName(StepKind::Sweep)) continue;
    if (stepName && step.Text("name") != *stepName) continue;
    // The search goes on after a match so that a second one is noticed; two sweeps sharing the
    // name asked for are refused here as well.
    if (chosen)
      step.Refuse(step.Where(), "the report holds more than one sweep: name one with --step");
    chosen = step.Where();
  }
  if (!chosen)
    top.Refuse("steps", stepName ? "no sweep step \"" + *stepName + "\"" : "no sweep step");
  const JsonFields sweep(report, *chosen);
  sweep.Required("points");
  // The exact length makes every index of the loop below valid and leaves no point over.
  RequireArray(report, sweep.Where("points"), analysis::SweepFrequencies.size());
  std::vector<double> levels;
  for (std::size_t i = 0; i < analysis::SweepFrequencies.size(); ++i) {
    const JsonFields point(report, sweep.Where("points") / i);
    // Ties point i to the sweep's frequency i, since only the level is kept and MakeMask pairs it
    // with its frequency by position.
    SweepFrequencyAt(point, "frequency_hz", i);
    levels.push_back(point.Number("mean", AnyLevel));
  }
  return levels;
}

}  // namespace

// For units at 90, 92 and 94 dB the mean is 92 and the sample deviation 2; k = 3 gives a tolerance
// of 6, which a floor of 1 leaves alone and a floor of 8 raises to 8. Units that agree exactly
// have deviation 0 and get the floor.
ReferenceCurve MakeMask(const std::vector<std::vector<double>>& unitLevels, double k,
                        double floorDb) {
  // The deviation divides by n - 1, which is zero for a single unit.
  if (unitLevels.size() < FewestMaskUnits) throw std::invalid_argument("a mask needs two units");
  ReferenceCurve curve;
  curve.description = "mean +/- " + NumberText(k) + " standard deviations of " +
                      std::to_string(unitLevels.size()) + " units, at least " +
                      NumberText(floorDb) + " dB";
  for (std::size_t i = 0; i < analysis::SweepFrequencies.size(); ++i) {
    std::vector<double> levels;
    // at() throws std::out_of_range for a unit with too few levels.
    for (const std::vector<double>& unit : unitLevels) levels.push_back(unit.at(i));
    const RepeatStatistics statistics = StatisticsOf(levels);
    curve.points.push_back({analysis::SweepFrequencies[i], statistics.mean,
                            std::max(k * statistics.standardDeviation, floorDb)});
  }
  return curve;
}

}  // namespace station

namespace station {

ReferenceCurve MaskOfReports(const std::vector<std::string>& files,
                             const std::optional<std::string>& stepName, double k, double floorDb) {
  std::vector<std::vector<double>> units;
  std::vector<std::pair<std::string, std::string>> serials;  // each unit's, and its report's
  for (const std::string& file : files) {
    // The report lives for one pass of the loop; only its levels and serial are kept, so large
    // reports do not pile up in memory.
    const JsonSource report = ReadJsonFile(file, ReportLimits);
    units.push_back(SweepLevelsOfReport(report, stepName));
    const JsonFields top(report, Pointer());
    top.Required("identity");
    const JsonFields identity(report, top.Where("identity"));
    const std::string serial = identity.Text("serial");
    // Compares with every earlier unit, so the refusal can name the file that gave the serial
    // first.
    for (const auto& [earlier, earlierFile] : serials)
      if (earlier == serial)
        identity.Refuse("serial", "unit \"" + Excerpt(serial) + "\" is in " + Excerpt(earlierFile) +
                                      " already: a mask counts each unit once");
    serials.emplace_back(serial, file);
  }
  const ReferenceCurve curve = MakeMask(units, k, floorDb);
  try {
    // Read only for its checks: the result is dropped and the curve itself returned.
    ReadReferenceCurve(JsonSource(MadeCurveName, ReferenceCurveJson(curve).dump(), CurveLimits));
  } catch (const PlanError& error) {
    // Worded anew because the text that was refused exists only in memory, so a position in it
    // would tell the user nothing; the key and the reason are kept.
    throw PlanError("the units' levels give no curve a plan can use (" + error.Key() + ": " +
                    error.Why() + ")");
  }
  return curve;
}

}  // namespace station
