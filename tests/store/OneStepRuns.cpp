/*
 * Builds runs of a single tone step and writes them through the store's own calls. The verdicts
 * are not given by the caller but follow from the readings and their limits.
 */
#include "tests/store/OneStepRuns.h"

#include "station/Judgement.h"

namespace one_step_runs {

station::RunIdentity Identity(const std::string& serial, const std::string& stationName,
                              const std::string& startUtc, const std::string& planName) {
  station::RunIdentity identity;
  identity.serial = serial;
  identity.station = stationName;
  identity.operatorName = "Op " + stationName;
  identity.startUtc = startUtc;
  identity.planName = planName;
  identity.planFile = "line-plan.json";
  // The same hash and text go into every identity, whatever the plan's name.
  identity.planSha256 = std::string(64, 'a');
  identity.planText = "{}";
  identity.softwareVersion = "test";
  return identity;
}

station::StepResult ToneStep(const std::string& name, double frequencyHz,
                             const std::vector<Reading>& readings) {
  station::StepResult step{};
  step.index = 1;
  step.name = name;
  step.kind = station::StepKind::Tone;
  step.settingsJson = R"({"type": "tone"})";
  for (const Reading& reading : readings) {
    // Each reading becomes a point of its own with one value, and no limit on the standard
    // deviation.
    step.points.push_back(station::JudgePoint(reading.quantity, frequencyHz, {reading.value},
                                              reading.limits, std::nullopt));
  }
  step.verdict = station::StepVerdict(step.points);
  return step;
}

store::RunId WriteRun(store::ResultsStore& store, const station::RunIdentity& identity,
                      const station::StepResult& step, const std::optional<std::string>& endUtc) {
  const store::RunId run = store.BeginRun(identity);
  store.AddStep(run, step);
  // The run takes its only step's verdict; without an end time it stays open and that verdict is
  // kept on the step alone.
  if (endUtc) store.EndRun(run, *endUtc, step.verdict);
  return run;
}

}  // namespace one_step_runs
