/*
 * Turns a plan's JSON text into a Plan and answers questions about its steps. Both public readers
 * build a JsonSource and meet in ParsePlanSource, which runs one PlanParser and then adds the file
 * name, text and digest. Steps are read first and in order, since reading a step gets the plan
 * with the steps before it; the calibration follows, because it is checked against the microphones
 * those steps measure. The helpers after the parser visit the step's variant, so each kind answers
 * for itself.
 */
#include "station/PlanReader.h"

#include <algorithm>
#include <regex>
#include <set>

#include "station/Excerpt.h"
#include "station/JsonFields.h"
#include "station/JsonSource.h"
#include "station/ResultNames.h"
#include "station/StepKinds.h"
#include "station/calibration/FileDigest.h"
#include "station/steps/StepReading.h"

namespace station {

namespace {

using json = nlohmann::json;
using Pointer = json::json_pointer;

class PlanParser {
 public:
  PlanParser(const JsonSource& source, const MeasurementRanges& ranges)
      : source_(source), ranges_(ranges) {}

  Plan Parse() {
    const JsonFields top(source_, Pointer());
    top.OnlyKnown({"name", "program", "repeats", "steps", "calibration", "serial_pattern"});
    Plan plan;
    plan.name = top.TypedName("name");
    if (top.Has("serial_pattern")) plan.serialPattern = SerialPattern(top);
    plan.programFile = PathFromPlanFolder(source_.File(), top.Text("program"));
    // The plan's count is the default for its steps: with 3 here, a step without "repeats" is
    // measured 3 times and one with 5 is measured 5 times. Without either, it is 1.
    const std::int32_t repeats = top.OptionalWhole("repeats", RepeatRange()).value_or(1);
    const Pointer stepsAt = top.Where("steps");
    top.Required("steps");
    const json& steps = RequireArray(source_, stepsAt, std::nullopt);
    for (std::size_t i = 0; i < steps.size(); ++i)
      plan.steps.push_back(ParseStep(plan, stepsAt / i, repeats));
    // Must follow the loop above: MeasuredMicrophones reads plan.steps, and with no steps yet
    // every microphone's section would be refused.
    if (top.Has("calibration")) ParseCalibration(plan, top.Where("calibration"));
    // Moved out, so a parser is good for one Parse.
    plan.curveFiles = std::move(curveFiles_);
    return plan;
  }

 private:
  // An ECMAScript regular expression, refused where it stands when it is none.
  static std::string SerialPattern(const JsonFields& top) {
    std::string pattern = top.Text("serial_pattern");
    try {
      // Compiled only to have the constructor check it; the plan keeps the pattern as text.
      const std::regex compiled(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
      top.Refuse("serial_pattern", "is no regular expression (" + std::string(error.what()) + ")");
    }
    return pattern;
  }

  // From 1, so that no step is measured zero times.
  Range RepeatRange() const { return {1, static_cast<double>(ranges_.mostRepeats), ""}; }

  PlanStep ParseStep(const Plan& plan, const Pointer& where, std::int32_t planRepeats) {
    const JsonFields step(source_, where);
    PlanStep parsed;
    parsed.name = step.TypedName("name");
    // The step being read joins plan.steps only after this method returns, so the search meets
    // earlier steps alone and the later of two equal names is refused.
    if (std::any_of(plan.steps.begin(), plan.steps.end(),
                    [&](const PlanStep& s) { return s.name == parsed.name; }))
      step.Refuse("name", "\"" + Excerpt(parsed.name) + "\" names an earlier step too");
    parsed.repeats = step.OptionalWhole("repeats", RepeatRange()).value_or(planRepeats);
    // dump() without an indent gives one line with the keys sorted, not in the file's order.
    // RunPlan copies it into the step's result.
    parsed.settingsJson = source_.Root().at(where).dump();
    const std::string type = step.Choice("type", StepTypeNames());
    // Picks the variant's alternative before the visit below, which chooses its ReadStep by it.
    // The dereference relies on StepKindFromName knowing each name that StepTypeNames lets
    // through.
    parsed.settings = SettingsOfKind(*StepKindFromName(type));
    const StepReading reading{source_, step, ranges_, plan, parsed, curveFiles_};
    std::visit([&](auto& settings) { ReadStep(reading, settings); }, parsed.settings);
    return parsed;
  }

  // "max_age_hours" or "max_age_days", not both, a number above 0.
  std::optional<CheckAgeLimit> ParseMaxAge(const JsonFields& fields) {
    std::optional<CheckAgeLimit> age;
    // Hours are tried before days, so when both are given the refusal stands at "max_age_days" and
    // names the hours. With neither key the result is empty, which callers take as no age given.
    for (const auto& [key, unit] : {std::pair{"max_age_hours", CheckAgeLimit::Unit::Hours},
                                    std::pair{"max_age_days", CheckAgeLimit::Unit::Days}}) {
      const std::optional<double> count = fields.OptionalNumber(key, AnyNumber);
      if (!count) continue;
      if (!(*count > 0)) fields.Refuse(key, NumberText(*count) + ": a check's age above 0 is needed");
      if (age) fields.Refuse(key, "max_age_hours is given too: one of them");
      age = CheckAgeLimit{*count, unit};
    }
    return age;
  }

  // {"max_age_hours" | "max_age_days", "microphone_1": {...}, "microphone_2": {...}}: the age
  // for every microphone the plan measures, and each microphone's own age and correction file.
  void ParseCalibration(Plan& plan, const Pointer& where) {
    const JsonFields calibration(source_, where);
    calibration.OnlyKnown({"max_age_hours", "max_age_days", "microphone_1", "microphone_2"});
    const std::optional<CheckAgeLimit> everyAge = ParseMaxAge(calibration);
    const std::vector<std::int32_t> measured = MeasuredMicrophones(plan);
    // The common age goes in first so that a microphone's own can replace it below: with 7 days
    // for all and 24 hours under "microphone_1", microphone 1 gets 24 hours and microphone 2 keeps
    // 7 days. Microphones that no step measures get no age.
    for (std::int32_t microphone : measured)
      plan.calibration[static_cast<std::size_t>(microphone - 1)].maxAge = everyAge;
    for (std::int32_t microphone = 1; microphone <= static_cast<std::int32_t>(MicrophoneCount);
         ++microphone) {
      const std::string key = "microphone_" + std::to_string(microphone);
      if (!calibration.Has(key)) continue;
      // A demand on an unmeasured microphone is refused, not ignored.
      if (std::find(measured.begin(), measured.end(), microphone) == measured.end())
        calibration.Refuse(key, "no step measures microphone " + std::to_string(microphone));
      const JsonFields own(source_, calibration.Where(key));
      own.OnlyKnown({"max_age_hours", "max_age_days", "correction"});
      MicrophoneDemand& demand = plan.calibration[static_cast<std::size_t>(microphone - 1)];
      if (const std::optional<CheckAgeLimit> age = ParseMaxAge(own)) demand.maxAge = age;
      if (own.Has("correction"))
        demand.correctionFile = PathFromPlanFolder(source_.File(), own.Text("correction"));
    }
  }

  // References, so the source and ranges must outlive the parser.
  const JsonSource& source_;
  const MeasurementRanges& ranges_;
  std::vector<std::string> curveFiles_;
};

}  // namespace

double CheckAgeLimit::Seconds() const {
  constexpr double SecondsPerHour = 3600.0;
  constexpr double HoursPerDay = 24.0;
  // 7 days give 7 * 3600 * 24 = 604800 seconds.
  return count * SecondsPerHour * (unit == Unit::Days ? HoursPerDay : 1.0);
}

std::string CheckAgeLimit::Text() const {
  return NumberText(count) + (unit == Unit::Days ? " days" : " hours");
}

// The set both sorts and removes duplicates: steps on microphones 2, 1 and 2 give {1, 2}. Kinds
// for which MicrophoneOf has no value add nothing.
std::vector<std::int32_t> MeasuredMicrophones(const Plan& plan) {
  std::set<std::int32_t> microphones;
  for (const PlanStep& step : plan.steps)
    if (const std::optional<std::int32_t> microphone =
            std::visit([](const auto& kind) { return MicrophoneOf(kind); }, step.settings))
      microphones.insert(*microphone);
  return {microphones.begin(), microphones.end()};
}

std::vector<double> StepFrequencies(const PlanStep& step) {
  return std::visit([](const auto& kind) { return LevelFrequencies(kind); }, step.settings);
}

// Frequencies match only when exactly equal, with no tolerance. If a has 500, 1000 and 2000 Hz and
// b has 2000 and 1000 Hz, the result is 1000, 2000.
std::vector<double> CommonFrequencies(const PlanStep& a, const PlanStep& b) {
  const std::vector<double> inB = StepFrequencies(b);
  std::vector<double> common;
  for (double f : StepFrequencies(a))
    if (std::find(inB.begin(), inB.end(), f) != inB.end()) common.push_back(f);
  return common;
}

std::size_t StepPoints(const Plan& plan, const PlanStep& step) {
  return std::visit([&](const auto& kind) { return PointCount(kind, plan); }, step.settings);
}

namespace {

Plan ParsePlanSource(const JsonSource& source, const MeasurementRanges& ranges) {
  const std::string& file = source.File();
  Plan plan = PlanParser(source, ranges).Parse();
  plan.file = file;
  plan.text = source.Text();
  // Taken from the stored text, so the digest and plan.text belong together.
  plan.sha256 = Sha256HexOf(plan.text);
  return plan;
}

}  // namespace

Plan ReadPlan(const std::string& file, const MeasurementRanges& ranges) {
  return ParsePlanSource(ReadJsonFile(file, PlanLimits), ranges);
}

Plan ParsePlanText(const std::string& file, const std::string& text,
                   const MeasurementRanges& ranges) {
  return ParsePlanSource(JsonSource(file, text, PlanLimits), ranges);
}

}  // namespace station
