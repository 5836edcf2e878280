/*
 * Runs the measuring program as a child process in a controlled environment and gathers its exit
 * code, outputs and trace. RunMeasure makes a scratch folder for the trace, builds the environment
 * around that path, waits for the process to end and reads the trace before the folder goes with
 * the function's scope. The helpers for lines and whole files also serve the tests directly.
 */
#include "tests/measure/MeasureRun.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/support/BinDir.h"

namespace {

// Generous, for a sanitizer build on a busy machine.
constexpr int RunLimitMs = 120000;

std::string Text(const QByteArray& bytes) { return std::string(bytes.constData(), bytes.size()); }

}  // namespace

std::filesystem::path MeasureProgram() {
  return TestBinDir() / ("quorva-measure" + std::string(
#if defined(_WIN32)
                                                ".exe"
#else
                                                ""
#endif
                                                ));
}

QProcessEnvironment MeasureEnvironment(const QProcessEnvironment& extra,
                                       const std::filesystem::path& trace) {
  // The order matters: inherited simulator variables go first, then the caller's are added, and
  // the trace path comes last so that `extra` cannot redirect it. keys() returns a list of its
  // own, so removing entries inside the loop is harmless to the iteration.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : environment.keys())
    if (name.startsWith("QUORVA_SIM_")) environment.remove(name);
  environment.insert(extra);
  environment.insert("QUORVA_SIM_TRACE", QString::fromStdString(trace.string()));
  return environment;
}

MeasureRun RunMeasure(const QStringList& arguments, const QProcessEnvironment& extra,
                      const std::filesystem::path& workingDirectory,
                      const std::filesystem::path& executable) {
  const ScratchFolder scratch;
  const std::filesystem::path trace = scratch.Path() / "trace.txt";
  QProcess process;
  process.setProcessEnvironment(MeasureEnvironment(extra, trace));
  process.setWorkingDirectory(QString::fromStdString(
      (workingDirectory.empty() ? TestBinDir() : workingDirectory).string()));
  process.start(
      QString::fromStdString((executable.empty() ? MeasureProgram() : executable).string()),
      arguments);
  MeasureRun run;
  EXPECT_TRUE(process.waitForFinished(RunLimitMs)) << arguments.join(' ').toStdString();
  // A crash is reported as -1, so it cannot be mistaken for an exit code the tests expect.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = Text(process.readAllStandardOutput());
  run.err = Text(process.readAllStandardError());
  run.trace = ReadTraceLines(trace);
  return run;
}

QProcessEnvironment SimulatorModel(const char* model, int seed) {
  QProcessEnvironment environment;
  environment.insert("QUORVA_SIM_MODEL", model);
  environment.insert("QUORVA_SIM_SEED", QString::number(seed));
  return environment;
}

// A final newline adds no empty line, but empty lines between others are kept: "a\n\nb" gives "a",
// "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    const std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A file that does not exist gives an empty list, which is how a run that wrote no trace looks to
// the tests.
std::vector<std::string> ReadTraceLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadFileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> count{0};
  // The counter separates folders within one process, and the random number separates test
  // processes running at the same time.
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("quorva-measure-test-" + std::to_string(random()) + "-" + std::to_string(++count));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The overload with an error code is used because a destructor must not throw when a file cannot
  // be removed.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
