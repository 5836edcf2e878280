#include "measure/Interrupt.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

// Lock-free, so that the handler may store into it.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// How often a wait looks for a caught signal.
constexpr std::chrono::milliseconds WaitSlice{10};

extern "C" void NoteSignal(int signal) {
  caughtSignal.store(signal);
  std::signal(signal, SIG_DFL);
}

}  // namespace

void CatchInterrupts() {
  std::signal(SIGINT, NoteSignal);
  std::signal(SIGTERM, NoteSignal);
}

int CaughtSignal() { return caughtSignal.load(); }

void WaitUnlessInterrupted(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (CaughtSignal() == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(WaitSlice, end - now));
  }
}

Interrupted::Interrupted() : std::runtime_error("interrupted") {}

void StopIfInterrupted() {
  if (CaughtSignal() != 0) throw Interrupted();
}
