// Running the built quorva-measure against the simulated device and reading what it leaves: its
// exit code, its two outputs and the device's trace.
#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

struct MeasureRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<std::string> trace;
};

std::filesystem::path MeasureProgram();

// The environment a run starts from: the test's own, without QUORVA_SIM_* and with the trace
// going to `trace`.
QProcessEnvironment MeasureEnvironment(const QProcessEnvironment& extra,
                                       const std::filesystem::path& trace);

// Runs the program (empty: the built quorva-measure) in `workingDirectory` (empty: the folder of
// the built programs) to its end; `extra` is added to an environment without the simulator's own
// variables.
MeasureRun RunMeasure(const QStringList& arguments, const QProcessEnvironment& extra = {},
                      const std::filesystem::path& workingDirectory = {},
                      const std::filesystem::path& executable = {});

// The simulator's model and seed as its variables.
QProcessEnvironment SimulatorModel(const char* model, int seed);

std::vector<std::string> SplitLines(const std::string& text);
std::vector<std::string> ReadTraceLines(const std::filesystem::path& file);
std::string ReadFileText(const std::filesystem::path& file);

// A folder of its own for one test, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
