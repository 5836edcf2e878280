#include "station/PlanReader.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "analysis/Sweep.h"
#include "station/Excerpt.h"
#include "station/JsonFields.h"
#include "station/JsonSource.h"
#include "station/ReferenceCurve.h"
#include "station/calibration/FileDigest.h"

namespace station {

namespace {

using json = nlohmann::json;
using Pointer = json::json_pointer;

// The limits of a tone's spectral maximum and distortion: far beyond what the spectrum (up to
// 12000 Hz) and a loudspeaker give, yet bounded.
constexpr double MostFrequencyLimitHz = 100000.0;
constexpr double MostDistortionPercent = 10000.0;
constexpr Range FrequencyLimit{0.0, MostFrequencyLimitHz, " Hz"};
constexpr Range DistortionLimit{0.0, MostDistortionPercent, " %"};
constexpr std::int32_t Channel1 = 1;
constexpr std::int32_t Channel2 = 2;
constexpr Range OneOrTwo{Channel1, Channel2, ""};
// A balance compares two steps.
constexpr std::size_t BalancedSteps = 2;

std::string PathFromPlanFolder(const std::string& planFile, const std::string& named) {
  const std::filesystem::path path(named);
  if (path.is_absolute()) return named;
  return (std::filesystem::path(planFile).parent_path() / path).string();
}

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
    const std::int32_t repeats = top.OptionalWhole("repeats", RepeatRange()).value_or(1);
    const Pointer stepsAt = top.Where("steps");
    top.Required("steps");
    const json& steps = RequireArray(source_, stepsAt, std::nullopt);
    for (std::size_t i = 0; i < steps.size(); ++i)
      plan.steps.push_back(ParseStep(plan, stepsAt / i, repeats));
    if (top.Has("calibration")) ParseCalibration(plan, top.Where("calibration"));
    plan.curveFiles = std::move(curveFiles_);
    return plan;
  }

 private:
  // An ECMAScript regular expression, refused where it stands when it is none.
  static std::string SerialPattern(const JsonFields& top) {
    std::string pattern = top.Text("serial_pattern");
    try {
      const std::regex compiled(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
      top.Refuse("serial_pattern", "is no regular expression (" + std::string(error.what()) + ")");
    }
    return pattern;
  }

  Range RepeatRange() const { return {1, static_cast<double>(ranges_.mostRepeats), ""}; }
  Range SettleRange() const { return {0, static_cast<double>(ranges_.longestSettleMs), " ms"}; }

  PlanStep ParseStep(const Plan& plan, const Pointer& where, std::int32_t planRepeats) {
    const JsonFields step(source_, where);
    PlanStep parsed;
    parsed.name = step.TypedName("name");
    if (std::any_of(plan.steps.begin(), plan.steps.end(),
                    [&](const PlanStep& s) { return s.name == parsed.name; }))
      step.Refuse("name", "\"" + Excerpt(parsed.name) + "\" names an earlier step too");
    parsed.repeats = step.OptionalWhole("repeats", RepeatRange()).value_or(planRepeats);
    parsed.settingsJson = source_.Root().at(where).dump();
    const std::string type = step.Choice("type", {"tone", "sweep", "balance"});
    if (type == "tone") {
      step.OnlyKnown({"name", "type", "repeats", "channel", "frequency_hz", "level_db",
                      "microphone", "distortion", "settle_ms", "limits"});
      parsed.settings = ParseTone(step);
    } else if (type == "sweep") {
      step.OnlyKnown(
          {"name", "type", "repeats", "channel", "level_db", "microphone", "settle_ms", "limits"});
      parsed.settings = ParseSweep(step);
    } else {
      step.OnlyKnown({"name", "type", "steps", "limit_db"});
      parsed.repeats = 1;
      parsed.settings = ParseBalance(plan, step);
    }
    return parsed;
  }

  // The channel, its microphone (the channel's own unless given) and the settle time.
  template <typename Step>
  void ParsePath(const JsonFields& step, Step& parsed) {
    parsed.channel = step.Whole("channel", OneOrTwo);
    parsed.microphone = step.OptionalWhole("microphone", OneOrTwo).value_or(parsed.channel);
    parsed.settleMs = step.OptionalWhole("settle_ms", SettleRange()).value_or(DefaultPlanSettleMs);
  }

  // {"lower", "upper", "standard_deviation"}, at least one of them, lower not above upper, the
  // bounds within `values` and the deviation within `spread`.
  QuantityLimits ParseQuantityLimits(const Pointer& where, bool lowerAllowed, const Range& values,
                                     const Range& spread) {
    const JsonFields fields(source_, where);
    if (lowerAllowed) {
      fields.OnlyKnown({"lower", "upper", "standard_deviation"});
    } else {
      fields.OnlyKnown({"upper", "standard_deviation"});
    }
    QuantityLimits limits;
    limits.limits.lower = fields.OptionalNumber("lower", values);
    limits.limits.upper = fields.OptionalNumber("upper", values);
    limits.standardDeviation = fields.OptionalNumber("standard_deviation", spread);
    if (!limits.limits.lower && !limits.limits.upper && !limits.standardDeviation)
      fields.Refuse(where, "no limit: lower, upper or standard_deviation is needed");
    if (limits.limits.lower && limits.limits.upper && *limits.limits.lower > *limits.limits.upper)
      fields.Refuse("lower", "the lower limit lies above the upper one");
    return limits;
  }

  std::optional<QuantityLimits> OptionalQuantityLimits(const JsonFields& limits,
                                                       const std::string& key, bool lowerAllowed,
                                                       const Range& values) {
    if (!limits.Has(key)) return std::nullopt;
    const Range spread{0.0, values.highest - values.lowest, values.unit};
    return ParseQuantityLimits(limits.Where(key), lowerAllowed, values, spread);
  }

  ToneStep ParseTone(const JsonFields& step) {
    ToneStep tone;
    ParsePath(step, tone);
    tone.frequencyHz =
        step.Number("frequency_hz", {ranges_.lowestFrequencyHz, ranges_.highestFrequencyHz, " Hz"});
    tone.levelDb = step.Whole("level_db", {static_cast<double>(ranges_.lowestToneLevelDb),
                                           static_cast<double>(ranges_.highestLevelDb), " dB"});
    if (step.Has("distortion"))
      tone.distortion = step.Choice("distortion", {"thd", "tdc"}) == "thd" ? DistortionMode::Thd
                                                                           : DistortionMode::Tdc;
    step.Required("limits");
    const JsonFields limits(source_, step.Where("limits"));
    limits.OnlyKnown({"level_db_spl", "max_frequency_hz", "distortion_percent"});
    tone.level = OptionalQuantityLimits(limits, "level_db_spl", true, AnyLevel);
    tone.maximumFrequency = OptionalQuantityLimits(limits, "max_frequency_hz", true, FrequencyLimit);
    tone.distortionPercent =
        OptionalQuantityLimits(limits, "distortion_percent", false, DistortionLimit);
    return tone;
  }

  SweepStep ParseSweep(const JsonFields& step) {
    SweepStep sweep;
    ParsePath(step, sweep);
    sweep.levelDb = step.Whole("level_db", {static_cast<double>(ranges_.lowestSweepLevelDb),
                                            static_cast<double>(ranges_.highestLevelDb), " dB"});
    step.Required("limits");
    const JsonFields limits(source_, step.Where("limits"));
    limits.OnlyKnown({"mask", "reference", "standard_deviation_db"});
    sweep.standardDeviation = limits.OptionalNumber("standard_deviation_db", LevelSpan);
    if (limits.Has("mask") == limits.Has("reference"))
      limits.Refuse(limits.Where(), "either mask or reference is needed, and not both");
    sweep.levels = limits.Has("mask") ? ParseMask(limits.Where("mask"))
                                      : ParseReference(limits.Where("reference"));
    return sweep;
  }

  std::vector<Limits> ParseMask(const Pointer& where) {
    RequireArray(source_, where, analysis::SweepFrequencies.size());
    std::vector<Limits> levels;
    for (std::size_t i = 0; i < analysis::SweepFrequencies.size(); ++i) {
      const JsonFields entry(source_, where / i);
      entry.OnlyKnown({"frequency_hz", "lower", "upper"});
      SweepFrequencyAt(entry, "frequency_hz", i);
      Limits limits{entry.Number("lower", AnyLevel), entry.Number("upper", AnyLevel)};
      if (*limits.lower > *limits.upper)
        entry.Refuse("lower", "the lower limit lies above the upper one");
      levels.push_back(limits);
    }
    return levels;
  }

  std::vector<Limits> ParseReference(const Pointer& where) {
    const JsonFields reference(source_, where);
    reference.OnlyKnown({"file", "tolerance_db"});
    const std::string file = PathFromPlanFolder(source_.File(), reference.Text("file"));
    const std::optional<double> tolerance = reference.OptionalNumber("tolerance_db", LevelSpan);
    const JsonSource curveSource = ReadJsonFile(file, CurveLimits);
    curveFiles_.push_back(file);
    const ReferenceCurve curve = ReadReferenceCurve(curveSource);
    std::vector<Limits> levels;
    for (std::size_t i = 0; i < curve.points.size(); ++i) {
      const CurvePoint& point = curve.points[i];
      const std::optional<double> around = tolerance ? tolerance : point.toleranceDb;
      if (!around)
        reference.Refuse("tolerance_db", "missing, and the curve's point at " +
                                             NumberText(point.frequencyHz) +
                                             " Hz has no tolerance_db of its own");
      levels.push_back({point.levelDbSpl - *around, point.levelDbSpl + *around});
    }
    return levels;
  }

  BalanceStep ParseBalance(const Plan& plan, const JsonFields& step) {
    BalanceStep balance;
    const Pointer stepsAt = step.Where("steps");
    step.Required("steps");
    const json& names = RequireArray(source_, stepsAt, BalancedSteps);
    std::vector<std::int32_t> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!names[i].is_string()) step.Refuse(stepsAt / i, "a step's name is needed");
      const std::string name = names[i].get<std::string>();
      const auto earlier = std::find_if(plan.steps.begin(), plan.steps.end(),
                                        [&](const PlanStep& s) { return s.name == name; });
      if (earlier == plan.steps.end())
        step.Refuse(stepsAt / i, "\"" + Excerpt(name) + "\" names no earlier step");
      if (std::holds_alternative<BalanceStep>(earlier->settings))
        step.Refuse(stepsAt / i, "\"" + Excerpt(name) + "\" is a balance, which has no levels");
      found.push_back(static_cast<std::int32_t>(earlier - plan.steps.begin()));
    }
    balance.first = found[0];
    balance.second = found[1];
    if (balance.first == balance.second) step.Refuse(stepsAt, "the two steps are the same");
    if (CommonFrequencies(plan.steps[found[0]], plan.steps[found[1]]).empty())
      step.Refuse(stepsAt, "the two steps measure no frequency in common");
    balance.limitDb = step.Number("limit_db", LevelSpan);
    return balance;
  }

  // "max_age_hours" or "max_age_days", not both, a number above 0.
  std::optional<CheckAgeLimit> ParseMaxAge(const JsonFields& fields) {
    std::optional<CheckAgeLimit> age;
    for (const auto& [key, unit] : {std::pair{"max_age_hours", CheckAgeLimit::Unit::Hours},
                                    std::pair{"max_age_days", CheckAgeLimit::Unit::Days}}) {
      const std::optional<double> count = fields.OptionalNumber(key, NotNegative);
      if (!count) continue;
      if (*count == 0) fields.Refuse(key, "a check's age above 0 is needed");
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
    for (std::int32_t microphone : measured)
      plan.calibration[static_cast<std::size_t>(microphone - 1)].maxAge = everyAge;
    for (std::int32_t microphone = 1; microphone <= static_cast<std::int32_t>(MicrophoneCount);
         ++microphone) {
      const std::string key = "microphone_" + std::to_string(microphone);
      if (!calibration.Has(key)) continue;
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

  const JsonSource& source_;
  const MeasurementRanges& ranges_;
  std::vector<std::string> curveFiles_;
};

}  // namespace

double CheckAgeLimit::Seconds() const {
  constexpr double SecondsPerHour = 3600.0;
  constexpr double HoursPerDay = 24.0;
  return count * SecondsPerHour * (unit == Unit::Days ? HoursPerDay : 1.0);
}

std::string CheckAgeLimit::Text() const {
  return NumberText(count) + (unit == Unit::Days ? " days" : " hours");
}

std::vector<std::int32_t> MeasuredMicrophones(const Plan& plan) {
  std::set<std::int32_t> microphones;
  for (const PlanStep& step : plan.steps) {
    if (const auto* tone = std::get_if<ToneStep>(&step.settings))
      microphones.insert(tone->microphone);
    if (const auto* sweep = std::get_if<SweepStep>(&step.settings))
      microphones.insert(sweep->microphone);
  }
  return {microphones.begin(), microphones.end()};
}

std::vector<double> StepFrequencies(const PlanStep& step) {
  if (const auto* tone = std::get_if<ToneStep>(&step.settings)) return {tone->frequencyHz};
  if (std::holds_alternative<SweepStep>(step.settings))
    return {analysis::SweepFrequencies.begin(), analysis::SweepFrequencies.end()};
  return {};
}

std::vector<double> CommonFrequencies(const PlanStep& a, const PlanStep& b) {
  const std::vector<double> inB = StepFrequencies(b);
  std::vector<double> common;
  for (double f : StepFrequencies(a))
    if (std::find(inB.begin(), inB.end(), f) != inB.end()) common.push_back(f);
  return common;
}

std::size_t StepPoints(const Plan& plan, const PlanStep& step) {
  // Level, spectral maximum, distortion.
  constexpr std::size_t ToneQuantities = 3;
  if (std::holds_alternative<ToneStep>(step.settings)) return ToneQuantities;
  if (std::holds_alternative<SweepStep>(step.settings)) return analysis::SweepFrequencies.size();
  const BalanceStep& balance = std::get<BalanceStep>(step.settings);
  return CommonFrequencies(plan.steps.at(static_cast<std::size_t>(balance.first)),
                           plan.steps.at(static_cast<std::size_t>(balance.second)))
      .size();
}

namespace {

Plan ParsePlanSource(const JsonSource& source, const MeasurementRanges& ranges) {
  const std::string& file = source.File();
  Plan plan = PlanParser(source, ranges).Parse();
  plan.file = file;
  plan.text = source.Text();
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
