/*
 * Reads a sweep step from the plan and turns repeated sweeps into one judged point per sweep
 * frequency. ReadStep settles the limits while the plan is read, either from a mask written in the
 * step or from a reference curve widened by a tolerance, so both sources end as one list of lower
 * and upper bounds. MeasureStep pairs readings with that list by index alone, so the list has to
 * follow the order of analysis::SweepFrequencies.
 */
#include "station/steps/SweepStep.h"

#include <stdexcept>

#include "analysis/Sweep.h"
#include "station/Judgement.h"
#include "station/ReferenceCurve.h"
#include "station/steps/StepReading.h"
#include "station/steps/StepRun.h"

namespace station {

namespace {

// Takes the entries in array order and keeps just their bounds; the frequency in an entry is not
// stored.
std::vector<Limits> ReadMask(const StepReading& reading,
                             const nlohmann::json::json_pointer& where) {
  RequireArray(reading.source, where, analysis::SweepFrequencies.size());
  std::vector<Limits> levels;
  for (std::size_t i = 0; i < analysis::SweepFrequencies.size(); ++i) {
    const JsonFields entry(reading.source, where / i);
    entry.OnlyKnown({"frequency_hz", "lower", "upper"});
    // Called for its check: in MeasureStep an entry's place in the array decides which readings it
    // limits, so its stated frequency has to belong to that place.
    SweepFrequencyAt(entry, "frequency_hz", i);
    Limits limits{entry.Number("lower", AnyLevel), entry.Number("upper", AnyLevel)};
    // Equal bounds pass and leave a single allowed level.
    if (*limits.lower > *limits.upper)
      entry.Refuse("lower", "the lower limit lies above the upper one");
    levels.push_back(limits);
  }
  return levels;
}

std::vector<Limits> ReadReference(const StepReading& reading,
                                  const nlohmann::json::json_pointer& where) {
  const JsonFields reference(reading.source, where);
  reference.OnlyKnown({"file", "tolerance_db"});
  const std::string file = PathFromPlanFolder(reading.source.File(), reference.Text("file"));
  // Optional here, because the curve's points may carry tolerances of their own.
  const std::optional<double> tolerance = reference.OptionalNumber("tolerance_db", LevelSpan);
  const JsonSource curveSource = ReadJsonFile(file, CurveLimits);
  // The resolved path is recorded, not the text in the plan, so a relative name is already joined
  // to the plan's folder.
  reading.curveFiles.push_back(file);
  const ReferenceCurve curve = ReadReferenceCurve(curveSource);
  std::vector<Limits> levels;
  for (std::size_t i = 0; i < curve.points.size(); ++i) {
    const CurvePoint& point = curve.points[i];
    // The step's tolerance overrides a point's own for the whole curve. A point at 80 dB with a
    // tolerance of 3 dB gives limits of 77 to 83 dB. The lines below dereference the result, so
    // Refuse must not return when there is none.
    const std::optional<double> around = tolerance ? tolerance : point.toleranceDb;
    if (!around)
      reference.Refuse("tolerance_db", "missing, and the curve's point at " +
                                           NumberText(point.frequencyHz) +
                                           " Hz has no tolerance_db of its own");
    levels.push_back({point.levelDbSpl - *around, point.levelDbSpl + *around});
  }
  return levels;
}

}  // namespace

void ReadStep(const StepReading& reading, SweepStep& sweep) {
  const JsonFields& step = reading.fields;
  step.OnlyKnown(
      {"name", "type", "repeats", "channel", "level_db", "microphone", "settle_ms", "limits"});
  const StepPath path = ReadPath(reading);
  sweep.channel = path.channel;
  sweep.microphone = path.microphone;
  sweep.settleMs = path.settleMs;
  // The bounds come from the bench's ranges; the lowest level is the sweep's own, while the
  // highest is the one tone steps use too.
  sweep.levelDb =
      step.Whole("level_db", {static_cast<double>(reading.ranges.lowestSweepLevelDb),
                              static_cast<double>(reading.ranges.highestLevelDb), " dB"});
  step.Required("limits");
  const JsonFields limits(reading.source, step.Where("limits"));
  limits.OnlyKnown({"mask", "reference", "standard_deviation_db"});
  sweep.standardDeviation = limits.OptionalNumber("standard_deviation_db", LevelSpan);
  // Equal answers mean that both or neither are present, so one comparison refuses both cases.
  // Past it, no mask means there is a reference.
  if (limits.Has("mask") == limits.Has("reference"))
    limits.Refuse(limits.Where(), "either mask or reference is needed, and not both");
  sweep.levels = limits.Has("mask") ? ReadMask(reading, limits.Where("mask"))
                                    : ReadReference(reading, limits.Where("reference"));
}

void MeasureStep(const SweepStep& sweep, const StepRun& run, StepResult& result) {
  const std::size_t steps = analysis::SweepFrequencies.size();
  // Readings arrive per repeat but are judged per frequency, so they are regrouped here: after
  // three repeats, byFrequency[0] holds the three levels of the first frequency.
  std::vector<std::vector<double>> byFrequency(steps);
  for (std::int32_t r = 0; r < run.repeats; ++r) {
    const std::vector<double> levels = run.measurement.Sweep(sweep);
    // Checked before the loop below indexes by frequency; a wrong count is treated as a
    // programming error, not as a failed unit.
    if (levels.size() != steps) throw std::logic_error("a sweep without eleven levels");
    for (std::size_t i = 0; i < steps; ++i) byFrequency[i].push_back(levels[i]);
  }
  for (std::size_t i = 0; i < steps; ++i)
    result.points.push_back(JudgePoint(Quantity::LevelDbSpl, analysis::SweepFrequencies[i],
                                       std::move(byFrequency[i]), sweep.levels.at(i),
                                       sweep.standardDeviation));
}

std::vector<double> LevelFrequencies(const SweepStep&) {
  return {analysis::SweepFrequencies.begin(), analysis::SweepFrequencies.end()};
}

std::optional<std::int32_t> MicrophoneOf(const SweepStep& sweep) { return sweep.microphone; }

// Has to agree with the number of points MeasureStep adds.
std::size_t PointCount(const SweepStep&, const Plan&) { return analysis::SweepFrequencies.size(); }

}  // namespace station
