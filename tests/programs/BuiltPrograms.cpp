/*
 * Starts a program as a child process and follows it through the trace file it writes.
 * RunningProgram passes the trace path in the child's environment, and WaitForTrace rereads that
 * file until a condition on its lines holds. Both must be given the same path, or the wait sees no
 * lines.
 */
#include "tests/programs/BuiltPrograms.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <utility>

#include "simulator/CallTrace.h"
#include "tests/support/BinDir.h"

namespace programs {

std::filesystem::path BinDir() { return TestBinDir(); }

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string InitializeCall(const std::string& path) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(path.data());
  // The count is of the raw bytes, before escaping.
  return "QV_Initialize " + std::to_string(path.size()) + " " +
         quorva_sim::EscapePathBytes({bytes, path.size()});
}

QProcessEnvironment OffscreenEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!environment.contains("QT_QPA_PLATFORM")) environment.insert("QT_QPA_PLATFORM", "offscreen");
  return environment;
}

RunningProgram::RunningProgram(const ProgramRun& run, QProcessEnvironment base) {
  QProcessEnvironment environment = std::move(base);
  // Later inserts win: run.extra replaces values of the base, and the trace path replaces one set
  // in either.
  environment.insert(run.extra);
  environment.insert("QUORVA_SIM_TRACE", QString::fromStdString(run.trace.string()));
  process_.setProcessEnvironment(environment);
  process_.setWorkingDirectory(QString::fromStdString(run.workingDirectory.string()));
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QString::fromStdString(run.executable.string()), run.arguments);
  EXPECT_TRUE(process_.waitForStarted()) << run.executable;
}

RunningProgram::~RunningProgram() {
  if (process_.state() == QProcess::NotRunning) return;
  // Waits after the kill so that process_ is not destroyed while its child still runs.
  process_.kill();
  process_.waitForFinished();
}

bool RunningProgram::EndsWithin(int ms) {
  return process_.waitForFinished(ms) && process_.exitStatus() == QProcess::NormalExit;
}

bool WaitForTrace(QProcess& program, const std::filesystem::path& trace,
                  const std::function<bool(const std::vector<std::string>&)>& done, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!done(ReadLines(trace))) {
    // Reads once more, since the program may have written its last lines after the failed check.
    if (program.state() == QProcess::NotRunning || waited.elapsed() > ms)
      return done(ReadLines(trace));
    // Serves as the pause between reads, and lets QProcess notice the program's end without an
    // event loop.
    program.waitForFinished(PollMs);
  }
  return true;
}

int CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with(prefix);
  }));
}

}  // namespace programs
