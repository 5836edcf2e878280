#include "platform/EndingSignals.h"

#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <utility>

#include "platform/EndingSignalList.h"
#include "platform/System.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <QMetaObject>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <vector>
#endif

namespace platform {

namespace {

// Lock-free, so that a handler may store into it.
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Keeps the first signal: the exit code names it, whatever follows.
void NoteFirst(int signal) {
  int none = 0;
  firstSignal.compare_exchange_strong(none, signal);
}

// Runs on the event loop's thread only.
std::function<void(int)>& FirstSignalHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// Calls the program's handler once, when a signal has been noted.
void HandFirstSignalOn() {
  static bool handed = false;
  const int signal = firstSignal.load();
  if (handed || signal == 0 || !FirstSignalHandler()) return;
  handed = true;
  FirstSignalHandler()(signal);
}

}  // namespace

int FirstEndingSignal() { return firstSignal.load(); }

#if defined(_WIN32)

namespace {

BOOL WINAPI NoteConsoleEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  NoteFirst(event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM);
  EndSleeps();
  // The handler runs on a thread of its own; a queued call is the toolkit's thread-safe way into
  // the event loop.
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, HandFirstSignalOn, Qt::QueuedConnection);
  // Windows ends the process as soon as the handler returns from a close, log-off or shut-down:
  // it waits here until the program's own ending has run and ended the process (or the system's
  // time limit has).
  if (!interrupt) SleepEx(INFINITE, FALSE);
  return TRUE;
}

}  // namespace

void CatchEndingSignals(std::function<void(int signal)> onFirst) {
  FirstSignalHandler() = std::move(onFirst);
  SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
}

#else

namespace {

// The write end of the pipe that wakes the event loop. Never closed: a handler may still write
// to it while the program ends, and a closed number could by then name another file.
std::atomic<int> wakeUpEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteSignal(int signal) {
  const int callersErrno = errno;
  NoteFirst(signal);
  EndSleeps();
  const char wakeUp = 0;
  // Non-blocking: a full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = write(wakeUpEnd.load(), &wakeUp, 1);
  errno = callersErrno;
}

bool MakeNonBlockingAndPrivate(int fd) {
  const int status = fcntl(fd, F_GETFL);
  const int descriptor = fcntl(fd, F_GETFD);
  return status != -1 && descriptor != -1 && fcntl(fd, F_SETFL, status | O_NONBLOCK) != -1 &&
         fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) != -1;
}

void DrainWakeUps(int readEnd) {
  char wakeUps[64];
  while (read(readEnd, wakeUps, sizeof wakeUps) > 0) {
  }
}

}  // namespace

void CatchEndingSignals(std::function<void(int signal)> onFirst) {
  FirstSignalHandler() = std::move(onFirst);
  int ends[2];
  // Without the pipe a signal could not reach the event loop: it then ends the program by its
  // default, as before.
  if (pipe(ends) != 0) return;
  if (!MakeNonBlockingAndPrivate(ends[0]) || !MakeNonBlockingAndPrivate(ends[1])) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  wakeUpEnd.store(ends[1]);
  // A child of the application, which ends it; the read end stays open, as the write end does.
  auto* notifier =
      new QSocketNotifier(ends[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [readEnd = ends[0]] {
    DrainWakeUps(readEnd);
    HandFirstSignalOn();
  });

  const std::vector<int> ending = EndingSignalList();
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  // No SA_RESETHAND: a second signal is noted as the first was, never the default that would cut
  // the ending short. SA_RESTART: the toolkit's and the libraries' calls go on as if no signal
  // had come; the pipe wakes the event loop, and Sleep looks for itself.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : ending) sigaddset(&action.sa_mask, signal);
  for (const int signal : ending) sigaction(signal, &action, nullptr);
  // A mask inherited from the parent would hold them back until the program has ended.
  sigprocmask(SIG_UNBLOCK, &action.sa_mask, nullptr);
}

#endif

}  // namespace platform
