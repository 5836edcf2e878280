// The one list of the signals that end a program: those a user or the system sends to end it,
// each once, and none of the program's own faults (which must still end it at once) nor a
// signal that cannot be caught or does not end it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <vector>

#include "platform/EndingSignalList.h"

namespace {

bool Lists(const std::vector<int>& list, int signal) {
  return std::find(list.begin(), list.end(), signal) != list.end();
}

TEST(EndingSignalList, HoldsTheSignalsSentToEndAProgramEachOnce) {
  const std::vector<int> list = platform::EndingSignalList();
  std::vector<int> sent = {SIGINT, SIGTERM};
#if defined(_WIN32)
  sent.push_back(SIGBREAK);
#else
  sent.insert(sent.end(), {SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                           SIGVTALRM, SIGPROF});
#if defined(SIGRTMIN)
  sent.insert(sent.end(), {SIGRTMIN, SIGRTMAX});
#endif
#endif
  for (const int signal : sent) EXPECT_TRUE(Lists(list, signal)) << "signal " << signal;
  EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size());
}

TEST(EndingSignalList, LeavesOutTheProgramsOwnFaults) {
  const std::vector<int> list = platform::EndingSignalList();
  std::vector<int> faults = {SIGSEGV, SIGFPE, SIGILL, SIGABRT};
#if !defined(_WIN32)
  faults.insert(faults.end(), {SIGBUS, SIGSYS, SIGTRAP, SIGKILL, SIGSTOP, SIGCHLD});
#endif
  for (const int signal : faults) EXPECT_FALSE(Lists(list, signal)) << "signal " << signal;
}

}  // namespace
