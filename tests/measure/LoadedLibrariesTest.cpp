// The system libraries quorva-measure's commands map, as the loader reports them (LD_DEBUG=libs):
// a command maps the results store's engines and libcrypto only when it uses them, so that one
// that opens no store and makes no digest starts without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/measure/PlanTestSupport.h"
#include "tests/store/StoreEngines.h"

namespace {

constexpr const char* Libpq = "libpq.so.5";
constexpr const char* Sqlite = "libsqlite3.so.0";
constexpr const char* Crypto = "libcrypto.so.3";
constexpr const char* LoaderLog = "loader";
// The loader's line for each library it looks for, at the start or when the program opens it.
constexpr std::string_view FindLibrary = "find library=";

QString Q(const std::string& text) { return QString::fromStdString(text); }

struct Loaded {
  MeasureRun run;
  std::set<std::string> libraries;
};

// Runs quorva-measure in `folder` with the loader's list of the libraries it looks for written
// to files there (LD_DEBUG_OUTPUT adds each process's id to the name).
Loaded RunLogged(const QStringList& arguments, const std::filesystem::path& folder) {
  QProcessEnvironment logged;
  logged.insert("LD_DEBUG", "libs");
  logged.insert("LD_DEBUG_OUTPUT", Q((folder / LoaderLog).string()));
  Loaded loaded{RunMeasure(arguments, logged, folder), {}};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(LoaderLog, 0) != 0) continue;
    std::ifstream log(entry.path());
    for (std::string line; std::getline(log, line);) {
      const std::size_t at = line.find(FindLibrary);
      if (at == std::string::npos) continue;
      const std::size_t start = at + FindLibrary.size();
      loaded.libraries.insert(line.substr(start, line.find(' ', start) - start));
    }
    std::filesystem::remove(entry.path());
  }
  return loaded;
}

QStringList Tone() {
  return {"tone", "--channel",   "1", "--frequency", "1000",          "--level",
          "80",   "--settle-ms", "0", "--program",   Q(ProgramPath())};
}

void ExpectMapped(const Loaded& loaded, std::set<std::string> expected) {
  ASSERT_EQ(loaded.run.exitCode, 0) << loaded.run.err;
  // The standard C++ library, looked for at every start: the log was read.
  EXPECT_TRUE(loaded.libraries.count("libstdc++.so.6"));
  for (const char* library : {Libpq, Sqlite, Crypto})
    EXPECT_EQ(loaded.libraries.count(library), expected.count(library)) << library;
}

TEST(LoadedLibraries, HelpAndAToneWithoutAStoreMapNoEngineAndNoLibcrypto) {
  const ScratchFolder folder;
  ExpectMapped(RunLogged({"--help"}, folder.Path()), {});
  ExpectMapped(RunLogged(Tone(), folder.Path()), {});
  ExpectMapped(RunLogged({"sweep", "--channel", "1", "--level", "80", "--settle-ms", "0",
                          "--program", Q(ProgramPath())},
                         folder.Path()),
               {});
}

TEST(LoadedLibraries, AToneMapsSqliteForTheDefaultStoreAndLibcryptoForACorrection) {
  const ScratchFolder folder;
  const std::string curve = (folder.Path() / "mic1.txt").string();
  WriteText(curve, "500\t-1.0\n1000\t1.0\n");
  QStringList corrected = Tone();
  corrected << "--correction" << Q("1:" + curve);
  ExpectMapped(RunLogged(corrected, folder.Path()), {Crypto});

  const MeasureRun init =
      RunMeasure({"store", "init", "--store", "quorva-results.sqlite"}, {}, folder.Path());
  ASSERT_EQ(init.exitCode, 0) << init.err;
  ExpectMapped(RunLogged(Tone(), folder.Path()), {Sqlite});
}

TEST(LoadedLibraries, AToneOnAPostgresStoreMapsLibpqAndNoSqlite) {
  const std::optional<std::string> server = PostgresStationUri();
  if (!server) GTEST_SKIP() << "no PostgreSQL server (scripts/with-postgres.sh)";
  const FreshStore fresh(TestEngine::Postgres);
  const ScratchFolder folder;
  QStringList tone = Tone();
  tone << "--store" << Q(fresh.Location());
  // libpq brings libcrypto itself, for TLS.
  ExpectMapped(RunLogged(tone, folder.Path()), {Libpq, Crypto});
}

}  // namespace
