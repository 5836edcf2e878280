// The signals that end a program (Ctrl+C, a closed terminal or pipe, a termination request and
// the like): caught and handed to the event loop, so that a windowed program can end on one as
// it ends on a close of its window, its own ending run in full.
#pragma once

#include <functional>

namespace platform {

// A program ended by signal N exits with this plus N, as a shell reports such an end.
inline constexpr int SignalExitCodeBase = 128;

// From this call to the program's end, every signal of EndingSignalList (those that end a
// program, without its own faults) is caught. The handler only notes the first signal, ends
// the pauses of Sleep and wakes the event loop, which then calls `onFirst` once, with the first
// signal's number; later signals change nothing. On Windows the console's Ctrl+C, Ctrl+Break and
// close (or log-off, shut-down) stand for SIGINT, SIGBREAK and SIGTERM. Called once, after the
// application is made; `onFirst` is called while the application exists.
void CatchEndingSignals(std::function<void(int signal)> onFirst);

// The first ending signal caught, or 0.
int FirstEndingSignal();

}  // namespace platform
