// QuorvaLoader as built, ended by signals: after its start-up load (offscreen) and while its
// file dialog is open (in a real window on a virtual display). It ends as a close of its window
// does, which leaves the device open with the program loaded, and exits with 128 plus the first
// signal's number.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/EndingSignalRuns.h"
#include "tests/programs/ProgramWindows.h"

namespace {

using namespace programs;

class EndingSignals : public testing::TestWithParam<EndingSignalCase> {};

TEST_P(EndingSignals, AfterTheStartUpLoadEndTheProgramAsTheWindowsCloseDoes) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const std::filesystem::path folder = std::filesystem::canonical(temporary.path().toStdString());
  const std::filesystem::path file = folder / "prog.OUT";
  std::ofstream(file) << "program";
  const std::filesystem::path trace = folder / "trace.txt";
  const std::vector<std::string> load = {InitializeCall(file.string())};
  RunningProgram program(
      {BinDir() / "QuorvaLoader", {QString::fromStdString(file.string())}, folder, trace, {}});
  ASSERT_TRUE(WaitForTrace(program.Process(), trace, [&](const std::vector<std::string>& lines) {
    return lines == load;
  })) << "no load";

  ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignals(program.Process(), GetParam()));
  EXPECT_EQ(ReadLines(trace), load);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingSignals, testing::ValuesIn(EndingSignalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A dialog would hold a close of the window until it closes; a signal closes the dialog first.
class EndingSignalsInWindow : public ProgramWindowTest {};

TEST_F(EndingSignalsInWindow, CtrlCWhileTheFileDialogIsOpenEndsTheProgram) {
  Start(LoaderWindow);
  // Button1, "Select", at 623, 8.
  constexpr int Inside = 6;
  ClickClient(623 + Inside, 8 + Inside);
  ASSERT_TRUE(driver_->WaitForWindow("Open", StartUpMs)) << "no file dialog";

  ASSERT_NO_FATAL_FAILURE(ExpectEndedBySignals(program_->Process(), {"CtrlC", {SIGINT}}));
  EXPECT_TRUE(TraceLines().empty());
}

}  // namespace
