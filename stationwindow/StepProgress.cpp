/*
 * Keeps each step's name, expected duration and state in three vectors with one place per step.
 * Events number steps from 1 and places count from 0; the times take `now` from the caller and
 * read no clock. Reset comes before each unit's first Started.
 */
#include "stationwindow/StepProgress.h"

namespace stationwindow {

const char* StepStateName(StepState state) {
  switch (state) {
    case StepState::Waiting:
      return "waiting";
    case StepState::Running:
      return "running";
    case StepState::Passed:
      return "passed";
    case StepState::Failed:
      return "failed";
    case StepState::Skipped:
      return "skipped";
  }
  return "";
}

StepProgress::StepProgress(const station::Plan& plan) {
  for (const station::PlanStep& step : plan.steps) {
    names_.push_back(step.name);
    expected_.push_back(ExpectedDuration(step));
  }
  Reset();
}

void StepProgress::Reset() {
  states_.assign(names_.size(), StepState::Waiting);
  running_.reset();
}

void StepProgress::Started(std::int32_t index, Clock::time_point now) {
  // Step 3 is place 2. A number outside the plan makes at() throw.
  running_ = static_cast<std::size_t>(index - 1);
  states_.at(*running_) = StepState::Running;
  startedAt_ = now;
}

void StepProgress::Finished(const station::StepResult& step) {
  const auto at = static_cast<std::size_t>(step.index - 1);
  // Any verdict other than Pass counts as failed.
  states_.at(at) = step.verdict == station::Verdict::Pass ? StepState::Passed : StepState::Failed;
  if (running_ == at) running_.reset();
}

void StepProgress::Ended() {
  // Steps already passed or failed keep their state.
  for (StepState& state : states_)
    if (state == StepState::Waiting || state == StepState::Running) state = StepState::Skipped;
  running_.reset();
}

Milliseconds StepProgress::Elapsed(Clock::time_point now) const {
  return std::chrono::duration_cast<Milliseconds>(now - startedAt_);
}

Milliseconds StepProgress::TimeLeft(Clock::time_point now) const {
  if (!running_) return Milliseconds(0);
  return stationwindow::TimeLeft(expected_.at(*running_), Elapsed(now));
}

double StepProgress::DoneFraction(Clock::time_point now) const {
  // Without a running step there is no start to measure from.
  if (!running_) return 1.0;
  return stationwindow::DoneFraction(expected_.at(*running_), Elapsed(now));
}

}  // namespace stationwindow
