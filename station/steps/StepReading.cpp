/*
 * Reads a step's channel, microphone and settling time, and the limits on one quantity, from the
 * plan's fields, and places file names relative to the plan's folder. Numbers are requested
 * together with their allowed range, so the checks made here concern how values fit together.
 */
#include "station/steps/StepReading.h"

#include <filesystem>

namespace station {

namespace {

constexpr std::int32_t Channel1 = 1;
constexpr std::int32_t Channel2 = 2;
constexpr Range OneOrTwo{Channel1, Channel2, ""};

}  // namespace

// Works on the names alone, without looking at the disk. For a plan file given without a folder
// the parent is empty and the name stays relative as written.
std::string PathFromPlanFolder(const std::string& planFile, const std::string& named) {
  const std::filesystem::path path(named);
  if (path.is_absolute()) return named;
  return (std::filesystem::path(planFile).parent_path() / path).string();
}

StepPath ReadPath(const StepReading& reading) {
  const JsonFields& step = reading.fields;
  StepPath path;
  path.channel = step.Whole("channel", OneOrTwo);
  // Falls back on the channel just read, so the channel comes first: channel 2 alone means
  // microphone 2.
  path.microphone = step.OptionalWhole("microphone", OneOrTwo).value_or(path.channel);
  path.settleMs =
      step.OptionalWhole("settle_ms",
                         {0, static_cast<double>(reading.ranges.longestSettleMs), " ms"})
          .value_or(DefaultPlanSettleMs);
  return path;
}

std::optional<QuantityLimits> OptionalQuantityLimits(const StepReading& reading,
                                                     const JsonFields& limits,
                                                     const std::string& key, bool lowerAllowed,
                                                     const Range& values) {
  if (!limits.Has(key)) return std::nullopt;
  // Values within [lowest, highest] spread at most half the way: two equal groups at its ends.
  const Range spread{0.0, (values.highest - values.lowest) / 2, values.unit};
  const nlohmann::json::json_pointer where = limits.Where(key);
  const JsonFields fields(reading.source, where);
  // The known keys differ, so that the reads below can be the same for both cases.
  if (lowerAllowed) {
    fields.OnlyKnown({"lower", "upper", "standard_deviation"});
  } else {
    fields.OnlyKnown({"upper", "standard_deviation"});
  }
  QuantityLimits parsed;
  parsed.limits.lower = fields.OptionalNumber("lower", values);
  parsed.limits.upper = fields.OptionalNumber("upper", values);
  parsed.standardDeviation = fields.OptionalNumber("standard_deviation", spread);
  if (!parsed.limits.lower && !parsed.limits.upper && !parsed.standardDeviation)
    fields.Refuse(where, "no limit: lower, upper or standard_deviation is needed");
  // Equal bounds pass, and a single bound has nothing to be compared with.
  if (parsed.limits.lower && parsed.limits.upper && *parsed.limits.lower > *parsed.limits.upper)
    fields.Refuse("lower", "the lower limit lies above the upper one");
  return parsed;
}

}  // namespace station
