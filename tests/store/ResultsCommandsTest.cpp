// quorva-measure's commands of the store, run as a person or a script runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "store/ResultsExport.h"
#include "store/ResultsStore.h"
#include "tests/store/ChildProcess.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadArguments = 2;
constexpr int ExitStoreFailure = 5;

// The code is as ChildProcess::Wait gives it, so a program ended by a signal shows as 128 or more
// and cannot pass for one of the exit codes above.
struct Outcome {
  int code;
  std::string output;  // standard output and error
};

Outcome Measure(const std::vector<std::string>& arguments,
                ChildProcess::Errors errors = ChildProcess::Errors::Output) {
  // With Errors::Output both streams share one pipe and arrive mixed in the order written.
  // Errors::Test leaves standard error out of the result, which tests that count lines or compare
  // the whole text depend on.
  ChildProcess process(HelperProgram("quorva-measure"), arguments, errors);
  // Read to the end before waiting: an export larger than the pipe holds would block the program,
  // and Wait would then never return.
  std::string output = process.ReadAll();
  return {process.Wait(), std::move(output)};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A closing line break adds no empty line, so "a\nb\n" gives two lines. Empty text gives none,
  // so callers check the exit code or the count before they take a line by index.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ResultsCommandsTest : public StoreEngineTest {
 protected:
  // Two ended runs and one still going; returns the last one's id.
  store::RunId WriteRuns() {
    const auto store = Fresh().Open();
    // Each run goes through BeginRun, its steps and EndRun in that order, as an ended run refuses
    // further steps.
    for (const auto& [serial, seed] : {std::pair{"SN-C1", 71u}, std::pair{"SN-C2", 72u}}) {
      const station::RunResult run = synthetic::Run(serial, "st1", seed);
      const store::RunId id = store->BeginRun(run.identity);
      for (const auto& step : run.steps) store->AddStep(id, step);
      store->EndRun(id, run.identity.endUtc, run.verdict);
    }
    const station::RunResult going = synthetic::Run("SN-C3", "st2", 73);
    const store::RunId id = store->BeginRun(going.identity);
    // One step and no EndRun: this run is listed as INCOMPLETE, and its finished step still shows
    // up in the commands' output.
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
  // The header and the three runs of WriteRuns. The unended run was begun last and is expected on
  // the last line.
  ASSERT_EQ(lines.size(), 4u) << all.output;
  EXPECT_EQ(lines[0].rfind("run\tstart_utc", 0), 0u);
  EXPECT_NE(lines[3].find("\tSN-C3\tst2\t"), std::string::npos) << lines[3];
  // The outcome is the last column, so it is whatever follows the last tab.
  EXPECT_EQ(lines[3].substr(lines[3].rfind('\t') + 1), "INCOMPLETE");

  const Outcome incomplete =
      Measure({"results", "list", "--verdict", "incomplete", "--store", Fresh().Location()},
              ChildProcess::Errors::Test);
  EXPECT_EQ(incomplete.code, ExitDone);
  // The header and the one unended run.
  EXPECT_EQ(Lines(incomplete.output).size(), 2u) << incomplete.output;
  // The value is joined to its option by an equals sign here; the other calls pass it as an
  // argument of its own. Both forms have to work.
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
  // The run has its first step alone, so a heading for step 2 would mean that show prints steps
  // the store does not hold.
  EXPECT_NE(shown.output.find("step 1: tone 1 kHz (tone)"), std::string::npos);
  EXPECT_EQ(shown.output.find("step 2:"), std::string::npos);

  // Relies on id + 1 being unused: WriteRuns begins no run after the one it returns. An unknown
  // run counts as a bad argument, not as a failure of the store.
  const Outcome unknown =
      Measure({"results", "show", std::to_string(id + 1), "--store", Fresh().Location()});
  EXPECT_EQ(unknown.code, ExitBadArguments);
  EXPECT_NE(unknown.output.find("holds no run " + std::to_string(id + 1)), std::string::npos);
}

TEST_P(ResultsCommandsTest, ExportGivesTheStoresPointsAsCsvAndJson) {
  WriteRuns();
  // The expected rows are read straight from the store, so the command is measured against the
  // library's own export of the same data.
  const std::vector<store::PointRow> points = Fresh().Open()->ExportPoints({});
  const Outcome csv =
      Measure({"results", "export", "--format", "csv", "--store", Fresh().Location()},
              ChildProcess::Errors::Test);
  ASSERT_EQ(csv.code, ExitDone);
  // Compared character for character, so a stray message on standard output would fail here too.
  EXPECT_EQ(csv.output, store::PointsAsCsv(points));
  const Outcome json =
      Measure({"results", "export", "--format", "json", "--store", Fresh().Location()},
              ChildProcess::Errors::Test);
  ASSERT_EQ(json.code, ExitDone);
  const nlohmann::json rows = nlohmann::json::parse(json.output);
  ASSERT_EQ(rows.size(), points.size());
  // The rows follow the order of the runs, so the last one belongs to the unended run and carries
  // its INCOMPLETE.
  EXPECT_EQ(rows.back()["serial"], "SN-C3");
  EXPECT_EQ(rows.back()["run_verdict"], "INCOMPLETE");
}

TEST_P(ResultsCommandsTest, CalibrationsListMarksTheCheckInUse) {
  const auto store = Fresh().Open();
  station::CalibrationRecord check;
  check.microphone = 1;
  check.readings = {93.2};
  check.passed = true;
  check.checkedAtUtc = "2026-12-01T08:00:00Z";
  // Both checks are of the same microphone and both passed; they differ in their time alone, so
  // the time decides which is in use.
  const std::int64_t older = store->AddCalibration(check);
  check.checkedAtUtc = "2026-12-02T08:00:00Z";
  const std::int64_t newer = store->AddCalibration(check);
  const Outcome listed = Measure({"calibrations", "list", "--store", Fresh().Location()});
  ASSERT_EQ(listed.code, ExitDone) << listed.output;
  const std::vector<std::string> lines = Lines(listed.output);
  // The header and two checks, the older first. Standard error is captured here as well, so a
  // warning would raise the count.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind(std::to_string(older) + "\t", 0), 0u);
  EXPECT_EQ(lines[1].substr(lines[1].rfind('\t') + 1), "-");
  EXPECT_EQ(lines[2].rfind(std::to_string(newer) + "\t", 0), 0u);
  EXPECT_EQ(lines[2].substr(lines[2].rfind('\t') + 1), "in use");
}

INSTANTIATE_TEST_SUITE_P(Engines, ResultsCommandsTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

TEST(ResultsCommandLineTest, WrongCommandLinesAreRefused) {
  // None of these names a store: the refusal has to come from the command line itself. Among them
  // are a day that does not exist, an option given twice, an option without its value, and
  // --format on list, which belongs to export.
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
      {"calibrations", "list", "--serial", "a"},
      {"calibrations"},
  };
  for (const auto& arguments : wrong) {
    const Outcome outcome = Measure(arguments);
    // No entry in the table is empty, which back() needs.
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
  // SQLite can create a missing file when it opens one. A mistyped path must end in an error, not
  // in a new empty store.
  EXPECT_FALSE(std::filesystem::exists(missing));

  const std::string password = "Walrus-Oboe-5521";
  // libpq takes a host that starts with a slash as the folder of a Unix socket. The test starts no
  // server in this one, so the connection fails without touching the network.
  const Outcome down =
      Measure({"results", "export", "--format", "csv", "--store",
               "postgresql://station:" + password + "@/quorva?host=" + folder.Root().string()});
  EXPECT_EQ(down.code, ExitStoreFailure);
  // Both streams are captured, so this covers error messages as well as normal output. The next
  // check wants the address still named, with the password masked.
  EXPECT_EQ(down.output.find(password), std::string::npos) << down.output;
  EXPECT_NE(down.output.find("postgresql://station:****@"), std::string::npos) << down.output;
}

}  // namespace
