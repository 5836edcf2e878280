// Every wait on a store ends: at its timeout, or soon after the program is told to end, on a
// store another process holds locked, a server that never answers and a statement that runs on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "store/PostgresConnection.h"
#include "store/ResultsStore.h"
#include "store/SqliteConnection.h"
#include "store/StoreFailure.h"
#include "tests/store/ChildProcess.h"
#include "tests/store/StoreEngines.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far below each timeout, far above a step and a cancel request.
constexpr std::chrono::milliseconds InterruptAfter{300};
constexpr std::chrono::seconds EndsWithin{3};

// Says "interrupted" once InterruptAfter has passed since it was made.
store::InterruptionCheck InterruptionLater() {
  const Clock::time_point at = Clock::now() + InterruptAfter;
  return [at] { return Clock::now() >= at; };
}

// The message, and how long the call took to fail.
struct Outcome {
  std::string message;
  Clock::duration took{};
};

template <typename Call>
Outcome Failing(Call call) {
  const Clock::time_point start = Clock::now();
  try {
    call();
  } catch (const store::StoreFailure& failure) {
    return {failure.what(), Clock::now() - start};
  }
  return {"", Clock::now() - start};
}

// A PostgreSQL server that takes connections and never says a word: a Unix socket in the folder
// under the name libpq looks for.
class SilentServer {
  static constexpr int Backlog = 8;

 public:
  explicit SilentServer(const std::string& folder) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/.s.PGSQL.5432";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ = socket_ >= 0 &&
                 bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(socket_, Backlog) == 0;
  }
  ~SilentServer() {
    if (socket_ >= 0) close(socket_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool Listening() const { return listening_; }

 private:
  int socket_ = -1;
  bool listening_ = false;
};

TEST(StoreWaitsTest, LockedSqliteStoreFailsAtOpeningWhenInterrupted) {
  const TempFolder folder("store");
  const std::string file = (folder.Root() / "results.sqlite").string();
  store::ResultsStore::Open(file, store::StoreAccess::Write);
  const auto holder = store::OpenSqlite(file, store::ConnectionMode::Write);
  holder->BeginWrite();
  // A writer fails while opening, before a device would be opened; a reader does not wait.
  const Outcome writer = Failing(
      [&] { store::ResultsStore::Open(file, store::StoreAccess::Write, InterruptionLater()); });
  EXPECT_NE(writer.message.find("interrupted"), std::string::npos) << writer.message;
  EXPECT_LT(writer.took, EndsWithin);
  EXPECT_NO_THROW(store::ResultsStore::Open(file, store::StoreAccess::Read)->ListRuns({}));
  holder->Rollback();
  EXPECT_NO_THROW(store::ResultsStore::Open(file, store::StoreAccess::Write));
}

TEST(StoreWaitsTest, SilentServerEndsAtConnectTimeoutOrInterruption) {
  const TempFolder folder("store");
  const SilentServer server(folder.Root().string());
  ASSERT_TRUE(server.Listening());
  const std::string location = "postgresql://station:pw@/quorva?host=" + folder.Root().string();

  const Outcome interrupted = Failing(
      [&] { store::ResultsStore::Open(location, store::StoreAccess::Read, InterruptionLater()); });
  EXPECT_NE(interrupted.message.find("interrupted"), std::string::npos) << interrupted.message;
  EXPECT_LT(interrupted.took, EndsWithin);

  // libpq's shortest connect_timeout.
  const Outcome late = Failing([&] {
    store::ResultsStore::Open(location + "&connect_timeout=2", store::StoreAccess::Read);
  });
  EXPECT_NE(late.message.find("connect_timeout=2"), std::string::npos) << late.message;
  EXPECT_GE(late.took, std::chrono::seconds(2));
  EXPECT_LT(late.took, std::chrono::seconds(2) + EndsWithin);
}

// The program's signals reach the store's waits: a results command on a silent server ends at
// once with the signal's exit code.
TEST(StoreWaitsTest, SignalEndsTheWaitOfTheProgram) {
  const TempFolder folder("store");
  const SilentServer server(folder.Root().string());
  ASSERT_TRUE(server.Listening());
  constexpr int ExitSignalBase = 128;
  for (const int signal : {SIGINT, SIGTERM}) {
    const Clock::time_point start = Clock::now();
    ChildProcess process(HelperProgram("quorva-measure"),
                         {"results", "list", "--store",
                          "postgresql://station:pw@/quorva?host=" + folder.Root().string()},
                         ChildProcess::Errors::Output);
    std::this_thread::sleep_for(InterruptAfter);
    process.Kill(signal);
    const std::string output = process.ReadAll();
    EXPECT_EQ(process.Wait(), ExitSignalBase + signal) << output;
    EXPECT_LT(Clock::now() - start, EndsWithin);
    EXPECT_NE(output.find("interrupted by signal"), std::string::npos) << output;
  }
}

TEST(StoreWaitsTest, LongStatementIsCancelledWhenInterrupted) {
  if (!PostgresStationUri()) GTEST_SKIP() << "no PostgreSQL server";
  const auto connection =
      store::ConnectPostgres(store::ParseStoreLocation(PostgresStationUri().value()),
                             store::ConnectionMode::Read, InterruptionLater());
  const Outcome outcome = Failing([&] { connection->Execute("SELECT pg_sleep(60)"); });
  EXPECT_NE(outcome.message.find("interrupted"), std::string::npos) << outcome.message;
  EXPECT_LT(outcome.took, EndsWithin);
}

// The store's own settings of a session (a statement's timeout, no JIT compiling), each unless the
// location's options set it.
TEST(StoreWaitsTest, SessionSettingsAreTheLocationsOrTheDefaults) {
  using Settings = std::pair<std::string, std::string>;  // statement_timeout, jit
  if (!PostgresStationUri()) GTEST_SKIP() << "no PostgreSQL server";
  const auto settings = [](const std::string& location) {
    const auto connection = store::ConnectPostgres(store::ParseStoreLocation(location));
    return Settings{std::get<std::string>(connection->Query("SHOW statement_timeout").at(0).at(0)),
                    std::get<std::string>(connection->Query("SHOW jit").at(0).at(0))};
  };
  EXPECT_EQ(settings(PostgresStationUri().value()), Settings("30s", "off"));
  const std::string own =
      WithParameter(PostgresStationUri().value(), "options=-c%20statement_timeout%3D1500");
  EXPECT_EQ(settings(own), Settings("1500ms", "off"));
  EXPECT_EQ(settings(WithParameter(PostgresStationUri().value(), "options=-c%20jit%3Don")),
            Settings("30s", "on"));
  const auto connection = store::ConnectPostgres(store::ParseStoreLocation(own));
  const Outcome outcome = Failing([&] { connection->Execute("SELECT pg_sleep(10)"); });
  EXPECT_NE(outcome.message.find("statement timeout"), std::string::npos) << outcome.message;
}

}  // namespace
