#include "measure/ServeModule.h"

#include <signal.h>

#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"
#include "measure/ServeCommand.h"
#include "platform/EndingSignalList.h"
#include "platform/ProgramModule.h"

namespace measure {

namespace {

// The ending signals held back while the module is opened, so that one that comes then waits for
// the module's handler (its entry catches them) rather than being noted where the module never
// looks; the mask is restored when the module is not opened.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : platform::EndingSignalList()) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

int RunServeModule(const std::vector<std::string>& arguments) {
  std::string missing;
  {
    const EndingSignalsHeld held;
    decltype(&quorva_measure_serve) serve = nullptr;
    try {
      // Not opened once a signal has come.
      if (CaughtSignal() == 0)
        serve = reinterpret_cast<decltype(&quorva_measure_serve)>(
            platform::ProgramModuleFunction(ServeModuleFile, ServeEntryName));
    } catch (const platform::LibraryMissing& failure) {
      missing = failure.what();
    }
    if (serve) {
      std::vector<const char*> pointers;
      pointers.reserve(arguments.size());
      for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
      return serve(static_cast<int>(pointers.size()), pointers.data());
    }
  }
  // A signal held back meanwhile is noted by now; Ending names it before the failure.
  if (missing.empty()) return Ending(ExitMeasured, {}, "");
  return Ending(ExitStoreFailure,
                "serve needs its module, installed beside the program: " + missing, "");
}

}  // namespace measure
