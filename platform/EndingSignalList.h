// The signals that end a program which a program may catch, the one list that the windowed
// programs and the console program both catch; free of the window toolkit.
#pragma once

#include <vector>

namespace platform {

// Every signal whose default action ends the process and that a program may catch, without the
// program's own faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP), which are left
// to end it as they do. On Windows: SIGINT, SIGBREAK and SIGTERM, for Ctrl+C, Ctrl+Break and the
// console's close (or log-off, shut-down).
std::vector<int> EndingSignalList();

}  // namespace platform
