// Running the built programs as a person starts them, and reading the simulated device's trace
// they leave.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace programs {

// Generous, for a program under the sanitizers on a busy machine.
inline constexpr int StartUpMs = 30000;
inline constexpr int PollMs = 20;

// The folder the build puts the programs, the library and the DSP program files into.
std::filesystem::path BinDir();

std::vector<std::string> ReadLines(const std::filesystem::path& file);

// The trace line of a load of `path`, which is shorter than 256 bytes.
std::string InitializeCall(const std::string& path);

struct ProgramRun {
  std::filesystem::path executable;
  QStringList arguments;
  std::filesystem::path workingDirectory;
  std::filesystem::path trace;
  // Added to the environment the program starts with.
  QProcessEnvironment extra;
};

// The test's own environment, with QT_QPA_PLATFORM=offscreen unless a platform is chosen, so that
// programs started without a display of their own show their windows nowhere.
QProcessEnvironment OffscreenEnvironment();

// A started program; one still running when the object goes is killed.
class RunningProgram {
 public:
  // `base`: the environment before run.extra and the trace are added.
  explicit RunningProgram(const ProgramRun& run, QProcessEnvironment base = OffscreenEnvironment());
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  QProcess& Process() { return process_; }
  // True when the program ended by itself within `ms`, with a normal exit.
  bool EndsWithin(int ms);

 private:
  QProcess process_;
};

// Waits until `done` holds for the trace's lines, the program has ended or `ms` have passed;
// the last answer of `done`.
bool WaitForTrace(QProcess& program, const std::filesystem::path& trace,
                  const std::function<bool(const std::vector<std::string>&)>& done,
                  int ms = StartUpMs);

// Lines of `lines` that start with `prefix`.
int CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix);

}  // namespace programs
