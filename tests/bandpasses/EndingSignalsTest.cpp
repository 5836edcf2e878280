// Bandpasses as built (offscreen), ended by signals after its start-up: it ends as a close of
// its window does, which sends nothing and leaves the device open with the band-pass program, and
// exits with 128 plus the first signal's number.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/EndingSignalRuns.h"
#include "tests/programs/BuiltPrograms.h"

namespace {

using namespace programs;

class EndingSignals : public testing::TestWithParam<EndingSignalCase> {};

TEST_P(EndingSignals, AfterTheStartUpEndTheProgramAsTheWindowsCloseDoes) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const std::filesystem::path folder = std::filesystem::canonical(temporary.path().toStdString());
  std::filesystem::copy_file(BinDir() / "QV_BandPasses.out", folder / "QV_BandPasses.out");
  const std::filesystem::path trace = folder / "trace.txt";
  const std::vector<std::string> startUp = {
      InitializeCall((folder / "QV_BandPasses.out").string())};
  RunningProgram program({BinDir() / "Bandpasses", {}, folder, trace, {}});
  ASSERT_TRUE(WaitForTrace(program.Process(), trace, [&](const std::vector<std::string>& lines) {
    return lines == startUp;
  })) << "no start-up";

  ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignals(program.Process(), GetParam()));
  EXPECT_EQ(ReadLines(trace), startUp);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingSignals, testing::ValuesIn(EndingSignalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
