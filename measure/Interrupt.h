// Ctrl+C and termination requests: caught, so that the measurement can switch the tone off and
// close the device before the program ends.
#pragma once

#include <stdexcept>

// From now on SIGINT and SIGTERM are noted instead of ending the program; a second one ends it
// at once, as usual.
void CatchInterrupts();

// The signal caught, or 0.
int CaughtSignal();

// Blocks for ms milliseconds, or less once a signal is caught.
void WaitUnlessInterrupted(int ms);

// Thrown where a measurement sees a caught signal.
class Interrupted : public std::runtime_error {
 public:
  Interrupted();
};

// Throws Interrupted when a signal has been caught.
void StopIfInterrupted();
