/*
 * Judges how far the levels of two earlier steps lie apart. ReadStep turns the two names into
 * indexes into the plan's steps, and MeasureStep uses the same indexes on the run's finished
 * results, so those must stand in plan order. Reading, judging and counting all take their
 * frequencies from BalancedFrequencies, which keeps the points judged in step with PointCount for
 * the same plan.
 */
#include "station/steps/BalanceStep.h"

#include <algorithm>
#include <stdexcept>

#include "station/Excerpt.h"
#include "station/Judgement.h"
#include "station/ResultNames.h"
#include "station/StepKinds.h"
#include "station/steps/StepReading.h"
#include "station/steps/StepRun.h"

namespace station {

namespace {

// A balance compares two steps.
constexpr std::size_t BalancedSteps = 2;

const PointResult& LevelAt(const StepResult& step, double frequencyHz) {
  const auto found =
      std::find_if(step.points.begin(), step.points.end(), [&](const PointResult& p) {
        // Frequencies are compared exactly: a value that differs only by rounding counts as not
        // measured and throws.
        return p.quantity == Quantity::LevelDbSpl && p.frequencyHz == frequencyHz;
      });
  if (found == step.points.end()) throw std::logic_error("a balance of a level not measured");
  return *found;
}

std::vector<double> BalancedFrequencies(const Plan& plan, const BalanceStep& balance) {
  return CommonFrequencies(plan.steps.at(static_cast<std::size_t>(balance.first)),
                           plan.steps.at(static_cast<std::size_t>(balance.second)));
}

}  // namespace

void ReadStep(const StepReading& reading, BalanceStep& balance) {
  const JsonFields& step = reading.fields;
  step.OnlyKnown({"name", "type", "steps", "limit_db"});
  reading.step.repeats = 1;
  const Plan& plan = reading.plan;
  const nlohmann::json::json_pointer stepsAt = step.Where("steps");
  step.Required("steps");
  const nlohmann::json& names = RequireArray(reading.source, stepsAt, BalancedSteps);
  std::vector<std::int32_t> found;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].is_string()) step.Refuse(stepsAt / i, "a step's name is needed");
    const std::string name = names[i].get<std::string>();
    // The search sees the steps plan.steps holds at this moment, so a step appended later cannot
    // be named. The first match wins.
    const auto earlier = std::find_if(plan.steps.begin(), plan.steps.end(),
                                      [&](const PlanStep& s) { return s.name == name; });
    if (earlier == plan.steps.end())
      step.Refuse(stepsAt / i, "\"" + Excerpt(name) + "\" names no earlier step");
    if (StepFrequencies(*earlier).empty())
      step.Refuse(stepsAt / i, "\"" + Excerpt(name) + "\" is a " + StepKindName(KindOf(*earlier)) +
                                   ", which has no levels");
    found.push_back(static_cast<std::int32_t>(earlier - plan.steps.begin()));
  }
  balance.first = found[0];
  balance.second = found[1];
  // Comparing indexes catches one step named twice.
  if (balance.first == balance.second) step.Refuse(stepsAt, "the two steps are the same");
  // Needs both indexes set above, and refuses a balance that would have no point to judge.
  if (BalancedFrequencies(plan, balance).empty())
    step.Refuse(stepsAt, "the two steps measure no frequency in common");
  balance.limitDb = step.Number("limit_db", LevelSpan);
}

void MeasureStep(const BalanceStep& balance, const StepRun& run, StepResult& result) {
  // A balance refers to steps by their place in the plan; a run stopped early never gets here
  // without them, as it stops at its first failing step.
  const StepResult& first = run.done.at(static_cast<std::size_t>(balance.first));
  const StepResult& second = run.done.at(static_cast<std::size_t>(balance.second));
  // The limit is symmetric, so the order of the steps changes only the sign: means of 80.2 and
  // 79.0 dB give 1.2, swapped -1.2.
  const Limits within{-balance.limitDb, balance.limitDb};
  for (double f : BalancedFrequencies(run.plan, balance)) {
    const double difference =
        LevelAt(first, f).statistics.mean - LevelAt(second, f).statistics.mean;
    // The difference of the means goes in as a single reading; the spread of either step's repeats
    // plays no part here.
    result.points.push_back(
        JudgePoint(Quantity::LevelDifferenceDb, f, {difference}, within, std::nullopt));
  }
}

std::vector<double> LevelFrequencies(const BalanceStep&) { return {}; }

std::optional<std::int32_t> MicrophoneOf(const BalanceStep&) { return std::nullopt; }

// Takes the plan the balance was read from, as its indexes are places in that plan.
std::size_t PointCount(const BalanceStep& balance, const Plan& plan) {
  return BalancedFrequencies(plan, balance).size();
}

}  // namespace station
