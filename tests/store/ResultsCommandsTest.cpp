// quorva-measure's commands of the store, run as a person or a script runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "station/UtcTime.h"
#include "store/ResultsExport.h"
#include "store/ResultsStore.h"
#include "store/Schema.h"
#include "store/StoreFailure.h"
#include "tests/store/ChildProcess.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

// Runs the quorva-measure program as a child process and checks its exit code and what it prints.
// Measure runs one command line; Lines and Cells split the output into rows and tab-separated
// cells. The engine tests fill a store through ResultsStore in the test's own process, then give
// the command that store's location, so the data passes between two processes through the
// database. The last two tests need no prepared store: one passes arguments that must be refused,
// the other names stores that cannot be opened. The exit codes are written out here, so a change
// of them in the program fails the tests.
constexpr int ExitDone = 0;
constexpr int ExitBadArguments = 2;
constexpr int ExitStoreFailure = 5;

struct Outcome {
  int code;
  std::string output;  // standard output and error
};

Outcome Measure(const std::vector<std::string>& arguments,
                ChildProcess::Errors errors = ChildProcess::Errors::Output) {
  ChildProcess process(HelperProgram("quorva-measure"), arguments, errors);
  // The output is read to its end before Wait, because a child that fills a pipe nobody reads
  // blocks and never exits. Tests that parse the output or compare it whole pass Errors::Test to
  // keep error text out of it; the default suits tests that look for a message.
  std::string output = process.ReadAll();
  return {process.Wait(), std::move(output)};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ResultsCommandsTest : public StoreEngineTest {
 protected:
  // Two ended runs and one still going; returns the last one's id.
  store::RunId WriteRuns() {
    const auto store = Fresh().Open();
    for (const auto& [serial, seed] : {std::pair{"SN-C1", 71u}, std::pair{"SN-C2", 72u}}) {
      const station::RunResult run = synthetic::Run(serial, "st1", seed);
      const store::RunId id = store->BeginRun(run.identity);
      for (const auto& step : run.steps) store->AddStep(id, step);
      store->EndRun(id, run.identity.endUtc, run.verdict);
    }
    // Without EndRun the run stays incomplete. Only its first step is added, which is why the test
    // of `show` finds step 1 and no step 2.
    const station::RunResult going = synthetic::Run("SN-C3", "st2", 73);
    const store::RunId id = store->BeginRun(going.identity);
    store->AddStep(id, going.steps[0]);
    return id;
  }
};

TEST_P(ResultsCommandsTest, ListShowsEveryRunAndFilters) {
  WriteRuns();
  const Outcome all =
      Measure({"results", "list", "--store", Fresh().Location()}, ChildProcess::Errors::Test);
  ASSERT_EQ(all.code, ExitDone) << all.output;
  const std::vector<std::string> lines = Lines(all.output);
  // The header and the three runs in the order they were written, so the run still going is
  // lines[3]. Its verdict is the last cell, hence the text after the last tab.
  ASSERT_EQ(lines.size(), 4u) << all.output;
  EXPECT_EQ(lines[0].rfind("run\tstart_utc", 0), 0u);
  EXPECT_NE(lines[3].find("\tSN-C3\tst2\t"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[3].substr(lines[3].rfind('\t') + 1), "INCOMPLETE");

  const Outcome incomplete =
      Measure({"results", "list", "--verdict", "incomplete", "--store", Fresh().Location()},
              ChildProcess::Errors::Test);
  EXPECT_EQ(incomplete.code, ExitDone);
  EXPECT_EQ(Lines(incomplete.output).size(), 2u) << incomplete.output;
  // Gives the option and its value as one word joined by =, where the other calls use two words,
  // so both forms are covered.
  const Outcome bySerial =
      Measure({"results", "list", "--serial=SN-C2", "--store", Fresh().Location()},
              ChildProcess::Errors::Test);
  ASSERT_EQ(Lines(bySerial.output).size(), 2u) << bySerial.output;
  EXPECT_NE(Lines(bySerial.output)[1].find("\tSN-C2\t"), std::string::npos);
}

TEST_P(ResultsCommandsTest, ShowPrintsOneRunAndRefusesAnUnknownOne) {
  const store::RunId id = WriteRuns();
  const Outcome shown =
      Measure({"results", "show", std::to_string(id), "--store", Fresh().Location()});
  ASSERT_EQ(shown.code, ExitDone) << shown.output;
  EXPECT_EQ(Lines(shown.output).front(), "run " + std::to_string(id) + ": INCOMPLETE");
  EXPECT_NE(shown.output.find("serial:          SN-C3\n"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("step 1: tone 1 kHz (tone)"), std::string::npos);
  EXPECT_EQ(shown.output.find("step 2:"), std::string::npos);

  // WriteRuns returns the last id given out in this test's store, so the next number belongs to no
  // run. An unknown run counts as a wrong argument (2), not as a failure of the store (5).
  const Outcome unknown =
      Measure({"results", "show", std::to_string(id + 1), "--store", Fresh().Location()});
  EXPECT_EQ(unknown.code, ExitBadArguments);
  EXPECT_NE(unknown.output.find("holds no run " + std::to_string(id + 1)), std::string::npos);
}

TEST_P(ResultsCommandsTest, ExportGivesTheStoresPointsAsCsvAndJson) {
  WriteRuns();
  // The expected rows are read from the same store with an empty filter, and the CSV must equal
  // them byte for byte. This shows that the command adds, drops and reorders nothing; the CSV
  // format itself comes from PointsAsCsv on both sides and is not judged here.
  const std::vector<store::PointRow> points = Fresh().Open()->ExportPoints({});
  const Outcome csv =
      Measure({"results", "export", "--format", "csv", "--store", Fresh().Location()},
              ChildProcess::Errors::Test);
  ASSERT_EQ(csv.code, ExitDone);
  EXPECT_EQ(csv.output, store::PointsAsCsv(points));
  const Outcome json =
      Measure({"results", "export", "--format", "json", "--store", Fresh().Location()},
              ChildProcess::Errors::Test);
  ASSERT_EQ(json.code, ExitDone);
  const nlohmann::json rows = nlohmann::json::parse(json.output);
  ASSERT_EQ(rows.size(), points.size());
  EXPECT_EQ(rows.back()["serial"], "SN-C3");
  EXPECT_EQ(rows.back()["run_verdict"], "INCOMPLETE");
}

// An empty cell in the middle is kept but an empty last one is lost: "a\t\tb" gives three cells,
// "a\t" only one. A row whose last cell was printed empty would therefore fail the count against
// the header.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

TEST_P(ResultsCommandsTest, CalibrationsListShowsWhatEachCheckReadAndMarksTheCheckInUse) {
  const auto store = Fresh().Open();
  station::CalibrationRecord check;
  check.microphone = 1;
  // The mean and the middle reading are both 93.2 and the extremes are 0.2 apart, hence 93.200 and
  // 0.200 in each row below. These readings cannot tell a mean from a median.
  check.readings = {93.1, 93.3, 93.2};
  check.offsetDb = 0.8;
  check.passed = true;
  check.checkedAtUtc = "2026-12-01T08:00:00Z";
  const std::int64_t older = store->AddCalibration(check);
  check.checkedAtUtc = "2026-12-02T08:00:00Z";
  const std::int64_t newer = store->AddCalibration(check);
  // A passing check from a clock a year ahead is never the one in use.
  check.checkedAtUtc =
      station::UtcText(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
                       std::chrono::days(365));
  const std::int64_t future = store->AddCalibration(check);
  // A copy with the same readings, so its level and spread are listed like the others'. Its
  // missing offset must print as "-", and its refusal must appear in the reason column word for
  // word.
  station::CalibrationRecord refused = check;
  refused.checkedAtUtc = "2026-12-03T08:00:00Z";
  refused.offsetDb.reset();
  refused.passed = false;
  refused.refusal = "the readings spread 0.20 dB";
  const std::int64_t refusedId = store->AddCalibration(refused);

  const Outcome listed = Measure({"calibrations", "list", "--store", Fresh().Location()});
  ASSERT_EQ(listed.code, ExitDone) << listed.output;
  const std::vector<std::string> lines = Lines(listed.output);
  ASSERT_EQ(lines.size(), 5u) << listed.output;
  const std::vector<std::string> header = Cells(lines[0]);
  // Finds a cell by its column's name, so that added or moved columns do not break the test. An
  // ASSERT returns void and cannot stand in a lambda that returns an index, hence the EXPECT.
  const auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<std::size_t>(at - header.begin());
  };
  struct Row {
    std::int64_t id;
    const char* offset;
    const char* inUse;
    const char* reason;
  };
  const std::vector<Row> rows = {{older, "0.800", "-", "-"},
                                 {newer, "0.800", "in use", "-"},
                                 {future, "0.800", "-", "-"},
                                 {refusedId, "-", "-", "the readings spread 0.20 dB"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> cells = Cells(lines[i + 1]);
    ASSERT_EQ(cells.size(), header.size()) << lines[i + 1];
    EXPECT_EQ(cells[column("check")], std::to_string(rows[i].id));
    EXPECT_EQ(cells[column("level_read_db")], "93.200");
    EXPECT_EQ(cells[column("spread_db")], "0.200");
    EXPECT_EQ(cells[column("offset_db")], rows[i].offset);
    EXPECT_EQ(cells[column("in_use")], rows[i].inUse);
    EXPECT_EQ(cells[column("reason")], rows[i].reason);
  }
}

// The store's owner creates the schema of an empty store, which a station may not; the station
// then writes and reads.
TEST_P(ResultsCommandsTest, StoreInitCreatesTheSchemaThatAStationThenWrites) {
  const FreshStore empty(GetParam(), FreshStore::Schema::None);
  // With either engine a store without a schema gives the store's exit code, and the database's
  // own "permission denied" must not be what the user reads. With Postgres the message also names
  // the command that helps, and opening the store to write as a station throws.
  const Outcome before = Measure({"calibrations", "list", "--store", empty.Location()});
  EXPECT_EQ(before.code, ExitStoreFailure) << before.output;
  EXPECT_EQ(before.output.find("permission denied"), std::string::npos) << before.output;
  if (GetParam() == TestEngine::Postgres) {
    EXPECT_NE(before.output.find("run `quorva-measure store init` as the store's owner"),
              std::string::npos)
        << before.output;
    EXPECT_THROW(store::ResultsStore::Open(empty.Location(), store::StoreAccess::Write),
                 store::StoreFailure);
  }

  const Outcome created = Measure({"store", "init", "--store", empty.OwnerLocation()});
  ASSERT_EQ(created.code, ExitDone) << created.output;
  EXPECT_NE(created.output.find("created at schema version " +
                                std::to_string(store::CurrentSchemaVersion)),
            std::string::npos)
      << created.output;
  const Outcome again = Measure({"store", "init", "--store", empty.OwnerLocation()});
  ASSERT_EQ(again.code, ExitDone) << again.output;
  EXPECT_NE(again.output.find("already"), std::string::npos) << again.output;

  const station::RunResult run = synthetic::Run("SN-INIT", "st1", 74);
  const auto station = empty.Open();
  const store::RunId id = station->BeginRun(run.identity);
  for (const auto& step : run.steps) station->AddStep(id, step);
  station->EndRun(id, run.identity.endUtc, run.verdict);
  // `station` is still open here, so the listing shows what another process can already see of the
  // run, which is what the store has committed.
  const Outcome listed = Measure({"results", "list", "--store", empty.Location()});
  ASSERT_EQ(listed.code, ExitDone) << listed.output;
  ASSERT_EQ(Lines(listed.output).size(), 2u) << listed.output;
  EXPECT_NE(Lines(listed.output)[1].find("\tSN-INIT\t"), std::string::npos);
}

TEST_P(ResultsCommandsTest, ListPagesBackFromTheLatestRuns) {
  const store::RunId latest = WriteRuns();
  const Outcome page = Measure({"results", "list", "--limit", "1", "--store", Fresh().Location()});
  ASSERT_EQ(page.code, ExitDone) << page.output;
  // The latest run, and the way to the page before it.
  EXPECT_NE(page.output.find("\tSN-C3\t"), std::string::npos) << page.output;
  EXPECT_NE(page.output.find("--before " + std::to_string(latest)), std::string::npos)
      << page.output;
  // The run named by --before is itself left out. The two remaining runs are fewer than the limit
  // of 5, so no further page is offered; the three lines counted include anything written to
  // standard error.
  const Outcome before = Measure({"results", "list", "--limit", "5", "--before",
                                  std::to_string(latest), "--store", Fresh().Location()});
  ASSERT_EQ(before.code, ExitDone) << before.output;
  EXPECT_EQ(Lines(before.output).size(), 3u) << before.output;  // the header, SN-C1, SN-C2
  EXPECT_EQ(before.output.find("SN-C3"), std::string::npos);
  EXPECT_EQ(before.output.find("--before"), std::string::npos) << before.output;
}

TEST_P(ResultsCommandsTest, StatsGiveTheLinesNumbersAsTextAndJson) {
  WriteRuns();
  const Outcome json = Measure({"results", "stats", "--format", "json", "--plan", "speaker-line",
                                "--store", Fresh().Location()},
                               ChildProcess::Errors::Test);
  ASSERT_EQ(json.code, ExitDone) << json.output;
  const nlohmann::json stats = nlohmann::json::parse(json.output);
  // front() on an empty array is undefined behaviour, so an empty answer has to stop the test
  // here.
  ASSERT_FALSE(stats.at("yields").empty());
  const nlohmann::json& all = stats.at("yields").front();
  EXPECT_EQ(all.at("units"), 3);
  EXPECT_EQ(all.at("incomplete_runs"), 1);
  EXPECT_EQ(all.at("first_completed"), 2);
  for (const char* table : {"failing_steps", "failing_points", "capability", "stations"}) {
    EXPECT_TRUE(stats.at(table).is_array()) << table;
  }
  const Outcome text = Measure({"results", "stats", "--store", Fresh().Location()});
  ASSERT_EQ(text.code, ExitDone) << text.output;
  EXPECT_EQ(text.output.rfind("yields", 0), 0u) << text.output;
  // A plan without runs still gives valid JSON, with an empty list of yields in place of an error
  // message.
  const Outcome none = Measure(
      {"results", "stats", "--format", "json", "--plan", "other", "--store", Fresh().Location()},
      ChildProcess::Errors::Test);
  EXPECT_TRUE(nlohmann::json::parse(none.output).at("yields").empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ResultsCommandsTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

TEST(ResultsCommandLineTest, WrongCommandLinesAreRefused) {
  // The lines go wrong in several ways: a missing or unknown subcommand, a value that cannot be
  // read (such as the 30th of February or a limit of 0), an option without its value, given twice,
  // or given to a command that does not take it. `store init` is also refused when no store is
  // named. The usage text looked for is the same for the calibrations and store commands.
  const std::vector<std::vector<std::string>> wrong = {
      {"results"},
      {"results", "delete"},
      {"results", "list", "--verdict", "passed"},
      {"results", "list", "--since", "2026-02-30"},
      {"results", "list", "--until", "yesterday"},
      {"results", "list", "--format", "csv"},
      {"results", "list", "--serial"},
      {"results", "list", "--serial", "a", "--serial", "b"},
      {"results", "show"},
      {"results", "show", "twelve"},
      {"results", "show", "1", "2"},
      {"results", "export"},
      {"results", "export", "--format", "xml"},
      {"results", "list", "--limit", "0"},
      {"results", "list", "--limit", "-3"},
      {"results", "list", "--before", "last"},
      {"results", "stats", "--format", "csv"},
      {"results", "stats", "--serial", "a"},
      {"results", "export", "--format", "csv", "--limit", "3"},
      {"calibrations", "list", "--serial", "a"},
      {"calibrations"},
      {"store"},
      {"store", "init"},
      {"store", "init", "--serial", "a", "--store", "x.sqlite"},
  };
  for (const auto& arguments : wrong) {
    const Outcome outcome = Measure(arguments);
    EXPECT_EQ(outcome.code, ExitBadArguments) << arguments.back() << ": " << outcome.output;
    EXPECT_NE(outcome.output.find("usage: quorva-measure results"), std::string::npos);
  }
}

TEST(ResultsCommandLineTest, StoreThatCannotBeOpenedIsExitCodeFive) {
  const TempFolder folder("store");
  const std::string missing = (folder.Root() / "none.sqlite").string();
  const Outcome absent = Measure({"results", "list", "--store", missing});
  EXPECT_EQ(absent.code, ExitStoreFailure);
  EXPECT_NE(absent.output.find(missing + " does not exist"), std::string::npos) << absent.output;
  // SQLite by default creates a missing file when it opens one, so this shows that listing a
  // mistyped path leaves no empty store behind.
  EXPECT_FALSE(std::filesystem::exists(missing));

  const std::string password = "Walrus-Oboe-5521";
  // libpq takes a host that is an absolute path as the folder of a Unix socket. The new temporary
  // folder holds no socket, so connecting fails without any server or network. The message may
  // show the user name but must mask the password, and standard output and error are both searched
  // for it.
  const Outcome down =
      Measure({"results", "export", "--format", "csv", "--store",
               "postgresql://station:" + password + "@/quorva?host=" + folder.Root().string()});
  EXPECT_EQ(down.code, ExitStoreFailure);
  EXPECT_EQ(down.output.find(password), std::string::npos) << down.output;
  EXPECT_NE(down.output.find("postgresql://station:****@"), std::string::npos) << down.output;
}

}  // namespace
