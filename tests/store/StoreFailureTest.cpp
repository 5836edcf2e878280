// A store that cannot be opened or written is a StoreFailure with a message that names it; a
// password in a connection string never appears in a message.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "store/PostgresConnection.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoreLocation.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

// The message of the StoreFailure that opening the location gives; empty when it opens.
std::string OpenFailure(const std::string& location) {
  try {
    store::ResultsStore::Open(location, store::StoreAccess::Write);
  } catch (const store::StoreFailure& failure) {
    return failure.what();
  }
  return {};
}

// Runs `work` in a child process and gives the text it returns, or nothing when the child did
// not end normally with it (`work` may end the child with _exit(2) when its set-up fails).
std::optional<std::string> InAChildProcess(const std::function<std::string()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string text = work();
    const ssize_t written = write(pipeEnds[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

TEST(StoreFailureTest, FolderThatDoesNotExist) {
  const TempFolder folder("store");
  const std::string location = (folder.Root() / "missing" / "results.sqlite").string();
  const std::string message = OpenFailure(location);
  EXPECT_NE(message.find(location), std::string::npos) << message;
}

TEST(StoreFailureTest, ReadingNeedsAStoreThatExists) {
  const TempFolder folder("store");
  const std::string missing = (folder.Root() / "results.sqlite").string();
  EXPECT_THROW(store::ResultsStore::Open(missing, store::StoreAccess::Read), store::StoreFailure);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(StoreFailureTest, FileThatIsNoDatabase) {
  const TempFolder folder("store");
  const std::filesystem::path location = folder.Root() / "notes.txt";
  std::ofstream(location) << "These are a person's notes, not a results store.\n";
  const std::string message = OpenFailure(location.string());
  EXPECT_NE(message.find("not a database"), std::string::npos) << message;
}

// Root writes into any folder: the store is then opened as another user, for whom the folder is
// read-only, in a child process.
constexpr uid_t NobodyId = 65534;

TEST(StoreFailureTest, ReadOnlyFolder) {
  const TempFolder folder("store");
  const std::filesystem::path location = folder.Root() / "results.sqlite";
  std::filesystem::permissions(
      folder.Root(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                         std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  if (geteuid() != 0) {
    const std::string message = OpenFailure(location.string());
    EXPECT_NE(message.find(location.string()), std::string::npos) << message;
    return;
  }
  const std::optional<std::string> message = InAChildProcess([&] {
    if (setgid(NobodyId) != 0 || setuid(NobodyId) != 0) _exit(2);
    return OpenFailure(location.string());
  });
  ASSERT_TRUE(message);
  EXPECT_NE(message->find(location.string()), std::string::npos) << *message;
  EXPECT_FALSE(std::filesystem::exists(location));
}

TEST(StoreFailureTest, StoreReadWithReadRightsAlone) {
  const TempFolder folder("store");
  const std::filesystem::path location = folder.Root() / "results.sqlite";
  store::ResultsStore::Open(location.string(), store::StoreAccess::Write)
      ->BeginRun(synthetic::Run("SN-RO", "bench", 1).identity);
  namespace fs = std::filesystem;
  const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(location, read);
  fs::permissions(folder.Root(), read | enter);
  const auto readBack = [&] {
    std::string report;
    try {
      report = std::to_string(store::ResultsStore::Open(location.string(), store::StoreAccess::Read)
                                  ->ListRuns({})
                                  .size());
    } catch (const store::StoreFailure& failure) {
      report = failure.what();
    }
    try {
      store::ResultsStore::Open(location.string(), store::StoreAccess::Write);
      report += " written";
    } catch (const store::StoreFailure&) {
      report += " refused";
    }
    return report;
  };
  const std::optional<std::string> report =
      geteuid() != 0 ? std::optional<std::string>(readBack()) : InAChildProcess([&] {
        if (setgid(NobodyId) != 0 || setuid(NobodyId) != 0) _exit(2);
        return readBack();
      });
  ASSERT_TRUE(report);
  EXPECT_EQ(*report, "1 refused");
}

// Names that lead to no store: each a message, for reading and for writing, and nothing made.
TEST(StoreFailureTest, LinksThatLeadNowhereAndWhatIsNoFile) {
  const TempFolder folder("store");
  namespace fs = std::filesystem;
  const fs::path loop = folder.Root() / "loop.sqlite";
  fs::create_symlink(folder.Root() / "back.sqlite", loop);
  fs::create_symlink(loop, folder.Root() / "back.sqlite");
  const fs::path dangling = folder.Root() / "dangling.sqlite";
  const fs::path target = folder.Root() / "elsewhere.sqlite";
  fs::create_symlink(target, dangling);
  const fs::path directory = folder.Root() / "folder.sqlite";
  fs::create_directory(directory);
  for (const fs::path& path : {loop, dangling, directory}) {
    for (const store::StoreAccess access : {store::StoreAccess::Read, store::StoreAccess::Write}) {
      try {
        store::ResultsStore::Open(path.string(), access);
        ADD_FAILURE() << path << " opened";
      } catch (const store::StoreFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find(path.string()), std::string::npos)
            << failure.what();
      }
    }
  }
  EXPECT_FALSE(fs::exists(target));
}

// A child process whose files may not grow beyond a limit: the disk is full for it.
constexpr rlim_t FullDiskBytes = 1 << 20;
// More steps than fit under the limit.
constexpr int StepsTried = 1000;

TEST(StoreFailureTest, FullDiskFailsAStepWholeAndKeepsTheStepsBefore) {
  const TempFolder folder("store");
  const std::string location = (folder.Root() / "results.sqlite").string();
  const station::RunResult run = synthetic::Run("SN-FULL", "bench", 5);
  const std::optional<std::string> report = InAChildProcess([&] {
    // A write past the limit then fails with EFBIG instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{FullDiskBytes, FullDiskBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    int written = 0;
    std::string message;
    try {
      const auto store = store::ResultsStore::Open(location, store::StoreAccess::Write);
      const store::RunId id = store->BeginRun(run.identity);
      for (; written < StepsTried; ++written) {
        station::StepResult step = run.steps[0];
        step.index = written + 1;
        store->AddStep(id, step);
      }
    } catch (const store::StoreFailure& failure) {
      message = failure.what();
    }
    return std::to_string(written) + "\n" + message;
  });
  ASSERT_TRUE(report);
  const std::size_t lineEnd = report->find('\n');
  const int written = std::stoi(report->substr(0, lineEnd));
  const std::string message = report->substr(lineEnd + 1);
  ASSERT_LT(written, StepsTried) << "the limit was never reached";
  EXPECT_GT(written, 0);
  // SQLite names a file too large "disk I/O error", a full disk "database or disk is full".
  EXPECT_NE(message.find("disk"), std::string::npos) << message;
  EXPECT_NE(message.find(location), std::string::npos) << message;

  // Every step written before is there whole; the one that failed is not there at all.
  const auto store = store::ResultsStore::Open(location, store::StoreAccess::Read);
  const std::vector<store::RunSummary> runs = store->ListRuns({});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].outcome, store::RunOutcome::Incomplete);
  const store::StoredRun stored = store->FindRun(runs[0].id).value();
  ASSERT_EQ(stored.result.steps.size(), static_cast<std::size_t>(written));
  for (const station::StepResult& step : stored.result.steps) {
    EXPECT_EQ(step.points.size(), run.steps[0].points.size());
    EXPECT_EQ(step.spectrum, run.steps[0].spectrum);
  }
}

// A password of the tests' own, and the one of the test command's station role.
constexpr const char* MadeUpPassword = "Zebra-Quartz-9174";

std::string StationPassword() {
  return store::Parameter(store::ParseStoreLocation(PostgresStationUri().value()), "password")
      .value();
}

void ExpectMaskedFailure(const std::string& message, const std::string& password) {
  EXPECT_FALSE(message.empty()) << "the store opened";
  EXPECT_EQ(message.find(password), std::string::npos) << message;
  EXPECT_NE(message.find(store::MaskedPassword), std::string::npos) << message;
}

TEST(PostgresFailureTest, ServerThatIsDown) {
  const TempFolder folder("store");
  // No server listens on a socket in an empty folder.
  const std::string location = "postgresql://station:" + std::string(MadeUpPassword) +
                               "@/quorva?host=" + folder.Root().string();
  const std::string message = OpenFailure(location);
  ExpectMaskedFailure(message, MadeUpPassword);
  EXPECT_NE(message.find(folder.Root().string()), std::string::npos) << message;
}

TEST(PostgresFailureTest, LoginRefused) {
  if (!PostgresStationUri()) GTEST_SKIP() << "no PostgreSQL server";
  std::string location = PostgresStationUri().value();
  const std::string password = StationPassword();
  location.replace(location.find(password), password.size(), MadeUpPassword);
  const std::string message = OpenFailure(location);
  ExpectMaskedFailure(message, MadeUpPassword);
  EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
}

TEST(PostgresFailureTest, MalformedUriQuotedByLibpqIsMasked) {
  // libpq quotes the bad token, which here is the password.
  const std::string password = std::string(MadeUpPassword) + "%zz";
  const std::string message = OpenFailure("postgresql://station:" + password + "@/quorva");
  EXPECT_NE(message.find("not a PostgreSQL location"), std::string::npos) << message;
  EXPECT_EQ(message.find(MadeUpPassword), std::string::npos) << message;
}

TEST(PostgresFailureTest, StationIsToldTheOwnerCreatesTheSchema) {
  if (!PostgresStationUri()) GTEST_SKIP() << "no PostgreSQL server";
  // The station's own search path names a schema that holds no store: it may not make one, and
  // does not try.
  const std::string location =
      WithParameter(PostgresStationUri().value(), "options=-csearch_path%3Dpublic");
  const std::string message = OpenFailure(location);
  ExpectMaskedFailure(message, StationPassword());
  EXPECT_NE(message.find("run `quorva-measure store init` as the store's owner"), std::string::npos)
      << message;
  EXPECT_EQ(message.find("permission denied"), std::string::npos) << message;
}

TEST(PostgresFailureTest, StationMayNotUpdateOrDelete) {
  if (!PostgresStationUri()) GTEST_SKIP() << "no PostgreSQL server";
  const FreshStore fresh(TestEngine::Postgres);
  const auto store = fresh.Open();
  const station::RunResult run = synthetic::Run("SN-G", "bench", 3);
  store->BeginRun(run.identity);
  const auto station = store::ConnectPostgres(store::ParseStoreLocation(fresh.Location()));
  EXPECT_THROW(station->Execute("UPDATE run SET serial = 'other'"), store::StoreFailure);
  EXPECT_THROW(station->Execute("DELETE FROM run"), store::StoreFailure);
  EXPECT_EQ(store->ListRuns({.serial = "SN-G"}).size(), 1u);
}

}  // namespace
