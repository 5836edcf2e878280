// A program run to its end as a process of its own, its output silenced, for the benchmarks that
// time whole runs of quorva-measure.
#pragma once

#include <string>
#include <vector>

// What of a run's output goes to /dev/null.
enum class Silenced { Output, OutputAndErrors };

// Runs `arguments` (the program's path first) and waits for it; its exit code, or -1 when a
// signal ended it. Throws when it does not start.
int RunProgram(const std::vector<std::string>& arguments, Silenced silenced);
