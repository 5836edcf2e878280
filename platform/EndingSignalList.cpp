/*
 * Builds the list of catchable ending signals for the current platform, adding those that only
 * some systems define when their macros exist.
 */
#include "platform/EndingSignalList.h"

#include <csignal>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace platform {

std::vector<int> EndingSignalList() {
#if defined(_WIN32)
  return {SIGINT, SIGBREAK, SIGTERM};
#else
  std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                             SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
#if defined(SIGPOLL)
  ending.push_back(SIGPOLL);
#endif
#if defined(SIGPWR)
  ending.push_back(SIGPWR);
#endif
#if defined(SIGSTKFLT)
  ending.push_back(SIGSTKFLT);
#endif
#if defined(SIGRTMIN)
  // With glibc these limits are runtime calls, not constants, so the range is added by a loop.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ending.push_back(signal);
#endif
  return ending;
#endif
}

}  // namespace platform
