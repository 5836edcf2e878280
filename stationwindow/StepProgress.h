// The steps of a unit's run as the window lists them: each step's state, the running step's
// share done and time left by its expected duration (StepTimes.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "station/Plan.h"
#include "station/Results.h"
#include "stationwindow/StepTimes.h"

namespace stationwindow {

enum class StepState { Waiting, Running, Passed, Failed, Skipped };

// "waiting", "running", "passed", "failed", "skipped"
const char* StepStateName(StepState state);

class StepProgress {
 public:
  using Clock = std::chrono::steady_clock;

  explicit StepProgress(const station::Plan& plan);

  // A new unit: every step waiting.
  void Reset();
  // `index` from 1, in the plan's order.
  void Started(std::int32_t index, Clock::time_point now);
  void Finished(const station::StepResult& step);
  // The run ended before its last step (an abort, a station error): the steps not finished are
  // skipped.
  void Ended();

  std::size_t Count() const { return states_.size(); }
  StepState State(std::size_t at) const { return states_.at(at); }
  const std::string& Name(std::size_t at) const { return names_.at(at); }
  // The running step's place, if one runs.
  std::optional<std::size_t> Running() const { return running_; }
  // Of the running step at `now`; 0 and full without one.
  Milliseconds TimeLeft(Clock::time_point now) const;
  double DoneFraction(Clock::time_point now) const;

 private:
  Milliseconds Elapsed(Clock::time_point now) const;

  std::vector<std::string> names_;
  std::vector<Milliseconds> expected_;
  std::vector<StepState> states_;
  std::optional<std::size_t> running_;
  Clock::time_point startedAt_{};
};

}  // namespace stationwindow
