/*
 * Measures a plan's steps in order and gathers their results, telling the observer of the start,
 * each step and the end. A step is measured, judged from its points and appended before the
 * observer hears it has finished, so later steps are given the earlier results. Nothing is caught
 * here: an exception skips RunFinished and the partial result is lost.
 */
#include "station/PlanRunner.h"

#include <chrono>

#include "station/Judgement.h"
#include "station/StepKinds.h"
#include "station/UtcTime.h"
#include "station/steps/StepRun.h"

namespace station {

RunResult RunPlan(const Plan& plan, const RunIdentity& identity, Measurement& measurement,
                  RunObserver& observer, const RunOptions& options, const UtcClock& now) {
  RunResult run;
  run.identity = identity;
  // An end time left in the caller's identity would make the starting run look finished.
  run.identity.endUtc.clear();
  observer.RunStarted(run.identity);
  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    const PlanStep& step = plan.steps[i];
    // A steady clock, so setting the system time cannot distort the duration.
    const auto started = std::chrono::steady_clock::now();
    StepResult result;
    result.index = static_cast<std::int32_t>(i + 1);
    observer.StepStarted(result.index);
    result.name = step.name;
    result.kind = KindOf(step);
    result.settingsJson = step.settingsJson;
    const StepRun stepRun{plan, step.repeats, measurement, run.steps};
    std::visit([&](const auto& kind) { MeasureStep(kind, stepRun, result); }, step.settings);
    result.verdict = StepVerdict(result.points);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.steps.push_back(std::move(result));
    observer.StepFinished(run.steps.back());
    // If step 2 of 5 fails, steps 3, 4 and 5 are listed as not run.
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
