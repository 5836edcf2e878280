// The signals that end a program (Ctrl+C, a closed terminal, a closed pipe, a termination
// request and the like): caught, so that the measurement can switch the tone off and close the
// device before the program ends, however many come and however close together.
#pragma once

#include <stdexcept>

namespace measure {

// From now on every signal of EndingSignalList (those that end a program, without its own
// faults) is noted instead. A blocking call that a signal interrupts returns with EINTR rather
// than waiting on, so that no wait on a file or a pipe outlasts a signal.
void CatchInterrupts();

// The first signal caught, or 0.
int CaughtSignal();

// A stop asked by the program itself (a window's Abort, its close), which every wait and check
// below sees as it sees a caught signal, until it is withdrawn for the next measurement. Safe to
// call from any thread.
void RequestStop();
void WithdrawStopRequest();

// Whether a signal has been caught or a stop requested.
bool StopRequested();

// Blocks for ms milliseconds, or less once a signal is caught or a stop requested.
void WaitUnlessInterrupted(int ms);

// Thrown where a measurement sees a caught signal or a stop request.
class Interrupted : public std::runtime_error {
 public:
  Interrupted();
};

// Throws Interrupted when a signal has been caught or a stop requested.
void StopIfInterrupted();

}  // namespace measure
