// QuorvaTest as built: started in the programs' folder or elsewhere, it opens the device with
// the calibration program of its working directory and sends the start-up commands, as the
// simulated device's trace shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BinDir.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/DeviceCalls.h"

namespace {

using case_names::PrintTo;

// Generous, for a sanitizer build on a busy machine; the test ends as soon as the lines are in.
constexpr auto StartUpDeadline = std::chrono::seconds(60);
constexpr auto PollInterval = std::chrono::milliseconds(50);

Calls ReadLines(const std::string& file) {
  Calls lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

enum class Folder { Programs, Elsewhere };

struct ProgramCase {
  const char* name;
  Folder folder;
};

class StartedProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(StartedProgram, TracesTheStartUpWithTheWorkingDirectorysCalibrationProgram) {
  const std::string binDir = TestBinDir().string();
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const std::string trace = temporary.filePath("trace.txt").toStdString();
  // As the program reads it, links resolved.
  const std::string workingDir = std::filesystem::canonical(GetParam().folder == Folder::Programs
                                                                ? std::string(binDir)
                                                                : temporary.path().toStdString())
                                     .string();

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUORVA_SIM_TRACE", QString::fromStdString(trace));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QString::fromStdString(workingDir));
  program.start(QDir(QString::fromStdString(binDir)).filePath("QuorvaTest"), {});
  ASSERT_TRUE(program.waitForStarted());

  const Calls expected =
      Joined({{InitializeCall((std::filesystem::path(workingDir) / "Calib102.OUT").string())},
              StartUpFieldCalls(),
              StartUpFinalCalls()});
  const auto deadline = std::chrono::steady_clock::now() + StartUpDeadline;
  while (ReadLines(trace).size() < expected.size() && std::chrono::steady_clock::now() < deadline &&
         program.state() == QProcess::Running) {
    std::this_thread::sleep_for(PollInterval);
  }
  // The window stays open: the program has not ended, nor is it held by a message box before
  // its start-up.
  EXPECT_EQ(program.state(), QProcess::Running);
  program.kill();
  program.waitForFinished();

  EXPECT_EQ(ReadLines(trace), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartedProgram,
                         testing::Values(ProgramCase{"InTheProgramsFolder", Folder::Programs},
                                         ProgramCase{"Elsewhere", Folder::Elsewhere}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
