#include "measure/Interrupt.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/EndingSignalList.h"

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace measure {

namespace {

// Lock-free, so that the handler may store into it.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> stopAsked{false};

// How often a wait looks for a caught signal.
constexpr std::chrono::milliseconds WaitSlice{10};

// Keeps the first signal: the exit code names it, whatever follows.
void NoteFirst(int signal) {
  int none = 0;
  caughtSignal.compare_exchange_strong(none, signal);
}

}  // namespace

#if defined(_WIN32)

namespace {

extern "C" void NoteInterruptSignal(int signal) {
  // Windows puts the default back before it calls a handler; a second Ctrl+C would end the
  // program with the tone on.
  std::signal(signal, NoteInterruptSignal);
  NoteFirst(signal);
}

}  // namespace

void CatchInterrupts() {
  for (const int signal : platform::EndingSignalList()) std::signal(signal, NoteInterruptSignal);
}

#else

namespace {

// Named apart from the window layer's handler: a C name has no namespace, and a program may link
// both.
extern "C" void NoteInterruptSignal(int signal) { NoteFirst(signal); }

}  // namespace

void CatchInterrupts() {
  const std::vector<int> signals = platform::EndingSignalList();
  struct sigaction action {};
  action.sa_handler = NoteInterruptSignal;
  // No SA_RESETHAND: a second signal is noted as the first was, never the default that ends the
  // program with the tone on. No SA_RESTART: a blocked open or write returns instead of waiting
  // on.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (const int signal : signals) sigaddset(&action.sa_mask, signal);
  for (const int signal : signals) sigaction(signal, &action, nullptr);
  // A mask inherited from the parent would hold them back until the measurement is over.
  sigprocmask(SIG_UNBLOCK, &action.sa_mask, nullptr);
}

#endif

int CaughtSignal() { return caughtSignal.load(); }

void RequestStop() { stopAsked.store(true); }

void WithdrawStopRequest() { stopAsked.store(false); }

bool StopRequested() { return CaughtSignal() != 0 || stopAsked.load(); }

void WaitUnlessInterrupted(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!StopRequested()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(WaitSlice, end - now));
  }
}

Interrupted::Interrupted() : std::runtime_error("interrupted") {}

void StopIfInterrupted() {
  if (StopRequested()) throw Interrupted();
}

}  // namespace measure
