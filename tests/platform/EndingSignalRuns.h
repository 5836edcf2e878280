// The signals each windowed program is ended by in its tests, sent to the built program, and the
// ending they must give: a normal exit with 128 plus the first signal's number.
#pragma once

#include <QProcess>
#include <ostream>
#include <vector>

struct EndingSignalCase {
  const char* name;
  // Sent in this order, a few milliseconds apart.
  std::vector<int> sent;
};

inline void PrintTo(const EndingSignalCase& c, std::ostream* os) { *os << c.name; }

// Each of SIGHUP, SIGINT, SIGQUIT, SIGPIPE and SIGTERM alone, and SIGINT twice: the second
// comes while the first one's ending runs.
std::vector<EndingSignalCase> EndingSignalCases();

// Sends the case's signals to the running `program` and waits for its end: not killed by any of
// them, with exit code 128 plus the first one's number.
void ExpectEndedBySignals(QProcess& program, const EndingSignalCase& c);
