/*
 * Reads a tone step from the plan and reduces its repeated recordings to three judged points:
 * level, spectral maximum and distortion. ReadStep stores optional limits for each quantity, and
 * MeasureStep collects the readings of all repeats before it judges, because a point is judged
 * over the repeats together. The spectrum and the recording kept with the result are those of the
 * last repeat alone.
 */
#include "station/steps/ToneStep.h"

#include "station/Judgement.h"
#include "station/ResultNames.h"
#include "station/steps/StepReading.h"
#include "station/steps/StepRun.h"

namespace station {

namespace {

// The limits of a tone's spectral maximum and distortion: far beyond what the spectrum (up to
// 12000 Hz) and a loudspeaker give, yet bounded.
constexpr double MostFrequencyLimitHz = 100000.0;
constexpr double MostDistortionPercent = 10000.0;
constexpr Range FrequencyLimit{0.0, MostFrequencyLimitHz, " Hz"};
constexpr Range DistortionLimit{0.0, MostDistortionPercent, " %"};
// Level, spectral maximum, distortion.
constexpr std::size_t ToneQuantities = 3;

// Handed to JudgePoint for a quantity the plan sets no limits for, so that its point is still
// reported.
const Limits NoLimits{};

// Picks one quantity out of every repeat through a pointer to member, keeping the order of the
// repeats; one helper thus serves all three quantities.
std::vector<double> Column(const std::vector<ToneReadings>& rows, double ToneReadings::*field) {
  std::vector<double> values;
  for (const ToneReadings& row : rows) values.push_back(row.*field);
  return values;
}

// Unpacks the optional limits into the two arguments JudgePoint takes. Without limits there is no
// deviation limit either.
PointResult JudgeQuantity(Quantity quantity, double frequencyHz, std::vector<double> readings,
                          const std::optional<QuantityLimits>& limits) {
  return JudgePoint(quantity, frequencyHz, std::move(readings), limits ? limits->limits : NoLimits,
                    limits ? limits->standardDeviation : std::nullopt);
}

}  // namespace

void ReadStep(const StepReading& reading, ToneStep& tone) {
  const JsonFields& step = reading.fields;
  step.OnlyKnown({"name", "type", "repeats", "channel", "frequency_hz", "level_db", "microphone",
                  "distortion", "settle_ms", "limits"});
  const StepPath path = ReadPath(reading);
  tone.channel = path.channel;
  tone.microphone = path.microphone;
  tone.settleMs = path.settleMs;
  const MeasurementRanges& ranges = reading.ranges;
  tone.frequencyHz =
      step.Number("frequency_hz", {ranges.lowestFrequencyHz, ranges.highestFrequencyHz, " Hz"});
  tone.levelDb = step.Whole("level_db", {static_cast<double>(ranges.lowestToneLevelDb),
                                         static_cast<double>(ranges.highestLevelDb), " dB"});
  // Without this member the step keeps its default, Thd. The comparison looks for thd alone and
  // takes anything else as Tdc, so it relies on Choice letting through just the two listed words.
  if (step.Has("distortion"))
    tone.distortion = step.Choice("distortion", {"thd", "tdc"}) == "thd" ? DistortionMode::Thd
                                                                         : DistortionMode::Tdc;
  // The member itself has to be there, yet each quantity inside it is optional.
  step.Required("limits");
  const JsonFields limits(reading.source, step.Where("limits"));
  // The keys come from QuantityName, so a renamed quantity also changes what a plan must write.
  limits.OnlyKnown({QuantityName(Quantity::LevelDbSpl), QuantityName(Quantity::MaximumFrequencyHz),
                    QuantityName(Quantity::DistortionPercent)});
  tone.level =
      OptionalQuantityLimits(reading, limits, QuantityName(Quantity::LevelDbSpl), true, AnyLevel);
  tone.maximumFrequency = OptionalQuantityLimits(
      reading, limits, QuantityName(Quantity::MaximumFrequencyHz), true, FrequencyLimit);
  // The false refuses a lower bound: distortion takes an upper limit and a deviation, unlike the
  // two quantities above.
  tone.distortionPercent = OptionalQuantityLimits(
      reading, limits, QuantityName(Quantity::DistortionPercent), false, DistortionLimit);
}

void MeasureStep(const ToneStep& tone, const StepRun& run, StepResult& result) {
  std::vector<ToneReadings> readings;
  for (std::int32_t r = 0; r < run.repeats; ++r) readings.push_back(run.measurement.Tone(tone));
  // The three points are added in a fixed order, and their number has to agree with
  // ToneQuantities, which PointCount returns. Each is filed under the tone's own frequency, even
  // the spectral maximum, whose reading is itself a frequency and may lie elsewhere.
  result.points.push_back(JudgeQuantity(Quantity::LevelDbSpl, tone.frequencyHz,
                                        Column(readings, &ToneReadings::levelDbSpl), tone.level));
  result.points.push_back(JudgeQuantity(Quantity::MaximumFrequencyHz, tone.frequencyHz,
                                        Column(readings, &ToneReadings::maximumFrequencyHz),
                                        tone.maximumFrequency));
  result.points.push_back(JudgeQuantity(Quantity::DistortionPercent, tone.frequencyHz,
                                        Column(readings, &ToneReadings::distortionPercent),
                                        tone.distortionPercent));
  // back() needs at least one reading, so run.repeats must be 1 or more.
  result.spectrum = readings.back().spectrum;
  result.recording = readings.back().recording;
}

std::vector<double> LevelFrequencies(const ToneStep& tone) { return {tone.frequencyHz}; }

std::optional<std::int32_t> MicrophoneOf(const ToneStep& tone) { return tone.microphone; }

std::size_t PointCount(const ToneStep&, const Plan&) { return ToneQuantities; }

}  // namespace station
