// What the store asks of the program that opened it while it waits on a database: whether to
// give up now, because the program is to end (a signal has come). Every wait looks in steps of
// WaitStep, so that none outlasts the request by more than a step and the reply to it.
#pragma once

#include <chrono>
#include <functional>

namespace store {

// True once the program is to end; empty: never.
using InterruptionCheck = std::function<bool()>;

inline constexpr std::chrono::milliseconds WaitStep{50};

inline bool IsInterrupted(const InterruptionCheck& interrupted) {
  return interrupted && interrupted();
}

}  // namespace store
