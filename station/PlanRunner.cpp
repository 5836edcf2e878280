#include "station/PlanRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "analysis/Sweep.h"
#include "station/Judgement.h"
#include "station/PlanReader.h"
#include "station/UtcTime.h"

namespace station {

namespace {

template <typename Value>
std::vector<double> Column(const std::vector<Value>& rows, double Value::*field) {
  std::vector<double> values;
  for (const Value& row : rows) values.push_back(row.*field);
  return values;
}

const Limits NoLimits{};

PointResult JudgeQuantity(Quantity quantity, double frequencyHz, std::vector<double> readings,
                          const std::optional<QuantityLimits>& limits) {
  return JudgePoint(quantity, frequencyHz, std::move(readings), limits ? limits->limits : NoLimits,
                    limits ? limits->standardDeviation : std::nullopt);
}

void MeasureToneStep(const ToneStep& tone, std::int32_t repeats, Measurement& measurement,
                     StepResult& result) {
  std::vector<ToneReadings> readings;
  for (std::int32_t r = 0; r < repeats; ++r) readings.push_back(measurement.Tone(tone));
  result.points.push_back(JudgeQuantity(Quantity::LevelDbSpl, tone.frequencyHz,
                                        Column(readings, &ToneReadings::levelDbSpl), tone.level));
  result.points.push_back(JudgeQuantity(Quantity::MaximumFrequencyHz, tone.frequencyHz,
                                        Column(readings, &ToneReadings::maximumFrequencyHz),
                                        tone.maximumFrequency));
  result.points.push_back(JudgeQuantity(Quantity::DistortionPercent, tone.frequencyHz,
                                        Column(readings, &ToneReadings::distortionPercent),
                                        tone.distortionPercent));
  result.spectrum = readings.back().spectrum;
}

void MeasureSweepStep(const SweepStep& sweep, std::int32_t repeats, Measurement& measurement,
                      StepResult& result) {
  const std::size_t steps = analysis::SweepFrequencies.size();
  std::vector<std::vector<double>> byFrequency(steps);
  for (std::int32_t r = 0; r < repeats; ++r) {
    const std::vector<double> levels = measurement.Sweep(sweep);
    if (levels.size() != steps) throw std::logic_error("a sweep without eleven levels");
    for (std::size_t i = 0; i < steps; ++i) byFrequency[i].push_back(levels[i]);
  }
  for (std::size_t i = 0; i < steps; ++i)
    result.points.push_back(JudgePoint(Quantity::LevelDbSpl, analysis::SweepFrequencies[i],
                                       std::move(byFrequency[i]), sweep.levels.at(i),
                                       sweep.standardDeviation));
}

const PointResult& LevelAt(const StepResult& step, double frequencyHz) {
  const auto found =
      std::find_if(step.points.begin(), step.points.end(), [&](const PointResult& p) {
        return p.quantity == Quantity::LevelDbSpl && p.frequencyHz == frequencyHz;
      });
  if (found == step.points.end()) throw std::logic_error("a balance of a level not measured");
  return *found;
}

void JudgeBalance(const Plan& plan, const BalanceStep& balance, const std::vector<StepResult>& done,
                  StepResult& result) {
  const StepResult& first = done.at(static_cast<std::size_t>(balance.first));
  const StepResult& second = done.at(static_cast<std::size_t>(balance.second));
  const Limits within{-balance.limitDb, balance.limitDb};
  for (double f : CommonFrequencies(plan.steps.at(static_cast<std::size_t>(balance.first)),
                                    plan.steps.at(static_cast<std::size_t>(balance.second)))) {
    const double difference =
        LevelAt(first, f).statistics.mean - LevelAt(second, f).statistics.mean;
    result.points.push_back(
        JudgePoint(Quantity::LevelDifferenceDb, f, {difference}, within, std::nullopt));
  }
}

StepKind KindOf(const PlanStep& step) {
  if (std::holds_alternative<ToneStep>(step.settings)) return StepKind::Tone;
  if (std::holds_alternative<SweepStep>(step.settings)) return StepKind::Sweep;
  return StepKind::Balance;
}

}  // namespace

RunResult RunPlan(const Plan& plan, const RunIdentity& identity, Measurement& measurement,
                  RunObserver& observer, const RunOptions& options, const UtcClock& now) {
  RunResult run;
  run.identity = identity;
  run.identity.endUtc.clear();
  observer.RunStarted(run.identity);
  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    const PlanStep& step = plan.steps[i];
    const auto started = std::chrono::steady_clock::now();
    StepResult result;
    result.index = static_cast<std::int32_t>(i + 1);
    observer.StepStarted(result.index);
    result.name = step.name;
    result.kind = KindOf(step);
    result.settingsJson = step.settingsJson;
    if (const auto* tone = std::get_if<ToneStep>(&step.settings)) {
      MeasureToneStep(*tone, step.repeats, measurement, result);
    } else if (const auto* sweep = std::get_if<SweepStep>(&step.settings)) {
      MeasureSweepStep(*sweep, step.repeats, measurement, result);
    } else {
      // A balance refers to steps by their place in the plan; a run stopped early never gets
      // here without them, as it stops at its first failing step.
      JudgeBalance(plan, std::get<BalanceStep>(step.settings), run.steps, result);
    }
    result.verdict = StepVerdict(result.points);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.steps.push_back(std::move(result));
    observer.StepFinished(run.steps.back());
    if (options.stopOnFail && run.steps.back().verdict == Verdict::Fail) {
      for (std::size_t rest = i + 1; rest < plan.steps.size(); ++rest)
        run.notRun.push_back(
            {static_cast<std::int32_t>(rest + 1), plan.steps[rest].name, KindOf(plan.steps[rest])});
      break;
    }
  }
  run.verdict = RunVerdict(run.steps);
  run.identity.endUtc = now();
  observer.RunFinished(run);
  return run;
}

std::string UtcNow() {
  return UtcText(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

}  // namespace station
