/*
 * Serves the pages of a results store over HTTP until a signal comes. The exported entry takes
 * over signal handling and passes the words on to be parsed into a store location and a listen
 * address. Serve then opens the stores, binds the address and answers requests on a second thread,
 * while the calling thread waits for the signal. Binding comes before that thread starts, so a
 * failed bind can return with nothing to stop or join.
 */
#include "measure/ServeCommand.h"

#include <signal.h>

#include <array>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "lineview/Server.h"
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"
#include "measure/OptionReader.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"

namespace measure {

namespace {

// How often the waiting thread looks for a signal.
constexpr int SignalLookMs = 100;

constexpr std::array<OptionSpec, 2> Options = {{{"--store"}, {"--listen"}}};

std::string UsageText() {
  return "usage: quorva-measure serve --store LOCATION [--listen ADDRESS:PORT]\n";
}

std::string HelpText() {
  return UsageText() + R"(
Serves the line's pages of the results store at LOCATION (an SQLite file or a postgresql://
URI) over HTTP: the overview (yields, Pareto of failures, run durations, points), one page per
point (histogram, Cpk, individuals chart over its latest 1,000 runs or
?runs=N&from=DATE&to=DATE, from ?baseline=N or ?baseline-from=DATE&baseline-to=DATE), the units
100 a page, per unit with each run's HTML report, and the calibration checks. The store is opened read-only: a
PostgreSQL role with SELECT on its tables suffices.

--listen ADDRESS:PORT  where to listen (default 127.0.0.1:8080, the loopback address; port 0
                       picks a free one). The address it listens on is printed once it does.

Ctrl+C or SIGTERM ends it once the requests being answered are.

exit codes:
  2    a wrong command line
  5    the results store cannot be opened, or the address cannot be listened on
  128+N ended by signal N
)";
}

// The server's threads, which inherit it, take a client gone mid-reply as a failed write
// (EPIPE) and not as SIGPIPE, which would end the program as a signal does.
class PipeSignalsBlocked {
 public:
  PipeSignalsBlocked() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before_);
  }
  // Puts back the whole earlier mask rather than unblocking SIGPIPE, so a signal that was already
  // blocked stays so.
  ~PipeSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  PipeSignalsBlocked(const PipeSignalsBlocked&) = delete;
  PipeSignalsBlocked& operator=(const PipeSignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

int Serve(const std::string& location, const lineview::ListenAddress& address) {
  std::vector<std::unique_ptr<store::ResultsStore>> stores;
  // One read-only store for each of the server's connections. A StoreFailure from any of them
  // passes through to RunServeCommand.
  for (std::size_t i = 0; i < lineview::StoreConnections; ++i)
    stores.push_back(store::ResultsStore::Open(location, store::StoreAccess::Read, CaughtSignal));
  // Taken before the move below, which leaves `stores` without a front element to ask.
  const std::string name = stores.front()->Name();
  lineview::PageServer server(std::move(stores));
  int port = 0;
  try {
    // The returned port is the one to print: for port 0 the address doesn't tell which was picked.
    port = server.Bind(address);
  } catch (const std::runtime_error& failure) {
    return Fail(ExitStoreFailure, failure.what());
  }
  std::thread serving;
  {
    // A new thread copies its creator's signal mask, so the server's thread keeps SIGPIPE blocked
    // after the guard restores this thread's mask at the closing brace.
    const PipeSignalsBlocked blocked;
    serving = std::thread([&server] { server.Serve(); });
  }
  const bool v6 = address.host.find(':') != std::string::npos;
  std::cout << "serving the results store " << name << " read-only on http://"
            << (v6 ? "[" + address.host + "]" : address.host) << ":" << port << "/" << std::endl;
  while (CaughtSignal() == 0) WaitUnlessInterrupted(SignalLookMs);
  // Stop has to precede the join, which waits for Serve to return. The join can't be left out: the
  // thread uses `server` by reference, and destroying a joinable std::thread terminates the
  // program.
  server.Stop();
  serving.join();
  // The loop ends only on a caught signal, and Ending puts that before the code given here, so
  // Ctrl+C ends with 130.
  return Ending(ExitMeasured, {}, "");
}

int RunServeCommand(const std::vector<std::string>& arguments) {
  // Skips the command word, so `arguments` must hold at least one element.
  const std::span<const std::string> rest(arguments.begin() + 1, arguments.end());
  if (HelpAsked(rest)) return HelpEnding(HelpText());
  std::string location;
  lineview::ListenAddress address;
  try {
    const GivenArguments given = ReadCommandArguments(rest, Options, ServeWord);
    if (!given.positional.empty())
      throw ArgumentError("serve takes no argument '" + given.positional.front() + "'");
    location = given.Required(ServeWord, "--store");
    if (location.empty()) throw ArgumentError("--store needs a file name or a postgresql:// URI");
    if (given.Has("--listen")) {
      const auto parsed = lineview::ParseListenAddress(given.options.at("--listen"));
      if (!parsed)
        throw ArgumentError("--listen: '" + given.options.at("--listen") +
                            "' is not ADDRESS:PORT with a port from 0 to 65535");
      // Without --listen the default ListenAddress stands.
      address = *parsed;
    }
  } catch (const ArgumentError& error) {
    return WrongCommandLineEnding(error.what(), UsageText(), "");
  }
  try {
    // Kept out of the first try, so a store that fails is reported without the usage text.
    return Serve(location, address);
  } catch (const store::StoreFailure& failure) {
    return Ending(ExitStoreFailure, failure.what(), "");
  }
}

}  // namespace

}  // namespace measure

extern "C" int quorva_measure_serve(int count, const char* const* arguments) {
  // The module's copy of the caught signal is the one its waits and its ending read: its handler
  // takes over from the program's here, and one held back while the module was opened comes now.
  measure::CatchInterrupts();
  return measure::RunServeCommand({arguments, arguments + count});
}
