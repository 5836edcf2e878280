/*
 * Makes up whole runs from a serial, a station name and a seed, and writes them to a store. Run
 * joins an identity to the steps; each step draws its readings from a generator seeded for that
 * step alone, and Point derives the statistics, margin and verdict from them. Verdicts then roll
 * up from points to step to run, one FAIL being enough. Nothing is kept between calls, so another
 * process built with the same standard library computes the same run.
 */
#include "tests/store/SyntheticRuns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace synthetic {
namespace {

constexpr std::array<double, SweepPoints> SweepFrequencies = {100,  200,  300,  500,  700,  1000,
                                                              1500, 2000, 3000, 5000, 10000};

// A level of silence: a bin of the spectrum and a dead microphone's reading.
constexpr double Silence = -std::numeric_limits<double>::infinity();

// Both limits are inclusive and a missing one doesn't bind, but a reading that isn't finite fails
// even with no limits.
station::Verdict Judge(double value, const station::Limits& limits) {
  const bool inside = std::isfinite(value) && (!limits.lower || value >= *limits.lower) &&
                      (!limits.upper || value <= *limits.upper);
  return inside ? station::Verdict::Pass : station::Verdict::Fail;
}

// The distance to the nearer limit, negative outside: 94.4 within 93 to 95 gives min(1.4, 0.6) =
// 0.6, and 95.5 gives -0.5. There is none without a limit or for a value that isn't finite.
std::optional<double> Margin(double value, const station::Limits& limits) {
  if (!std::isfinite(value) || (!limits.lower && !limits.upper)) return std::nullopt;
  double margin = std::numeric_limits<double>::infinity();
  if (limits.lower) margin = std::min(margin, value - *limits.lower);
  if (limits.upper) margin = std::min(margin, *limits.upper - value);
  return margin;
}

// Needs at least one reading, since the mean divides by their count and the spread dereferences
// the extremes. The standard deviation is left to the caller.
station::PointResult Point(station::Quantity quantity, double frequency,
                           std::vector<double> readings, station::Limits limits) {
  station::PointResult point;
  point.quantity = quantity;
  point.frequencyHz = frequency;
  point.readings = std::move(readings);
  point.statistics.count = static_cast<std::int32_t>(point.readings.size());
  double sum = 0.0;
  for (const double reading : point.readings) sum += reading;
  point.statistics.mean = sum / static_cast<double>(point.readings.size());
  const auto [low, high] = std::minmax_element(point.readings.begin(), point.readings.end());
  point.statistics.spread = *high - *low;
  point.limits = limits;
  point.margin = Margin(point.statistics.mean, limits);
  // The mean is judged, not each reading: 83.5, 85 and 85.5 average 84.67 and pass 84 to 86,
  // though the first lies outside.
  point.verdict = Judge(point.statistics.mean, limits);
  return point;
}

station::Verdict StepVerdict(const std::vector<station::PointResult>& points) {
  for (const station::PointResult& point : points) {
    if (point.verdict == station::Verdict::Fail) return station::Verdict::Fail;
  }
  return station::Verdict::Pass;
}

}  // namespace

// Leaves endUtc empty; Run fills it in.
station::RunIdentity Identity(const std::string& serial, const std::string& stationName,
                              std::uint32_t seed) {
  station::RunIdentity identity;
  identity.serial = serial;
  identity.operatorName = "Operator, \"night\" shift " + std::to_string(seed % 3);
  identity.station = stationName;
  // Adding 10 keeps day and minute at two digits, so the text has a fixed width, which Run relies
  // on when it cuts it. Seed 61 gives day 11 and minute 21.
  identity.startUtc = "2026-12-" + std::to_string(10 + seed % 10) +
                      "T08:" + std::to_string(10 + seed % 50) + ":00Z";
  identity.planName = "speaker-line";
  identity.planFile = "plans/speaker line.json";
  // One hex digit repeated to the length of a SHA-256, not the hash of planText; seed 61 gives 64
  // times "d".
  identity.planSha256 = std::string(64, "0123456789abcdef"[seed % 16]);
  identity.planText = "{\n  \"name\": \"speaker-line\",\n  \"steps\": [...]\n}\n";
  identity.softwareVersion = "1.0";
  identity.deviceLibraryVersion = "Simulated QUORVADLL 1.0";
  return identity;
}

station::StepResult Step(std::int32_t index, std::uint32_t seed) {
  // Gives each step of neighbouring seeds its own sequence: seed 61 uses 123 and 124, seed 62 uses
  // 125 and 126. The draws below are taken in order, so adding or moving one changes the values
  // after it.
  std::mt19937 random(seed * StepCount + static_cast<std::uint32_t>(index));
  std::uniform_real_distribution<double> deviation(-1.5, 1.5);
  station::StepResult step;
  step.index = index;
  if (index == 1) {
    step.name = "tone 1 kHz";
    step.kind = station::StepKind::Tone;
    step.settingsJson = R"({"kind":"tone","channel":1,"frequency":1000,"level":-10})";
    // Falls between 92.5 and 95.5 against limits of 93 to 95, so some seeds fail here. The other
    // two points stay within their limits, which leaves the tone step's verdict to this level.
    const double level = 94.0 + deviation(random);
    step.points.push_back(Point(station::Quantity::LevelDbSpl, 1000.0, {level}, {93.0, 95.0}));
    // Moves in whole multiples of 2.6917, at most two either way, so it stays between about 994.6
    // and 1005.4.
    step.points.push_back(Point(station::Quantity::MaximumFrequencyHz, 1000.0,
                                {1000.0 + 2.6917 * std::round(deviation(random))},
                                {990.0, 1010.0}));
    step.points.push_back(Point(station::Quantity::DistortionPercent, 1000.0,
                                {0.3 + 0.1 * deviation(random)}, {std::nullopt, 1.0}));
    step.spectrum.resize(SpectrumLevels);
    for (std::size_t bin = 0; bin < step.spectrum.size(); ++bin) {
      step.spectrum[bin] = 20.0 + deviation(random);
    }
    // Puts minus infinity into each tone step's spectrum, so whatever stores or compares these
    // runs has to carry a level that isn't finite.
    step.spectrum.front() = Silence;
  } else {
    step.name = "sweep left";
    step.kind = station::StepKind::Sweep;
    step.settingsJson = R"({"kind":"sweep","channel":1,"level":-10,"mask":"mask.txt"})";
    for (const double frequency : SweepFrequencies) {
      std::vector<double> readings;
      for (std::int32_t repeat = 0; repeat < SweepRepeats; ++repeat) {
        readings.push_back(85.0 + deviation(random));
      }
      station::PointResult point =
          Point(station::Quantity::LevelDbSpl, frequency, readings, {84.0, 86.0});
      double squares = 0.0;
      for (const double reading : readings) {
        squares += (reading - point.statistics.mean) * (reading - point.statistics.mean);
      }
      // Divides by one less than the number of readings: 84, 85 and 86 give squares of 2 and a
      // deviation of 1. Tone points have a single reading, for which that divisor would be zero.
      point.statistics.standardDeviation = std::sqrt(squares / (SweepRepeats - 1));
      point.standardDeviationLimit = 1.0;
      step.points.push_back(std::move(point));
    }
  }
  step.verdict = StepVerdict(step.points);
  return step;
}

station::RunResult Run(const std::string& serial, const std::string& stationName,
                       std::uint32_t seed) {
  station::RunResult run;
  run.identity = Identity(serial, stationName, seed);
  station::Verdict verdict = station::Verdict::Pass;
  // Steps count from 1, and Step makes the tone for index 1 only.
  for (std::int32_t index = 1; index <= StepCount; ++index) {
    run.steps.push_back(Step(index, seed));
    if (run.steps.back().verdict == station::Verdict::Fail) verdict = station::Verdict::Fail;
  }
  // The first 14 characters run through the hour and its colon, so the run ends in the last second
  // of the hour it started in, after any start minute.
  run.identity.endUtc = run.identity.startUtc.substr(0, 14) + "59:59Z";
  run.verdict = verdict;
  return run;
}

// BeginRun comes first because its id ties the steps and the end to the run; if a step throws,
// EndRun is not reached and the run stays without its end.
store::RunId WriteWhole(store::ResultsStore& store, const station::RunResult& run) {
  const store::RunId id = store.BeginRun(run.identity);
  for (const station::StepResult& step : run.steps) store.AddStep(id, step);
  store.EndRun(id, run.identity.endUtc, run.verdict);
  return id;
}

}  // namespace synthetic
