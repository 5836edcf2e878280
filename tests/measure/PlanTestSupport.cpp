/*
 * Builds test plans as JSON, writes them to disk and starts quorva-measure on simulated units
 * through QProcess. The step builders return objects that Plan wraps together with the calibration
 * program's path, and WriteText puts the dumped text where the program will read it. Unit gives
 * the simulator's settings, MeasureEnvironment takes them with the name of a trace file, and the
 * calls read back from that file show what was done to the device. RunAll starts its processes
 * before it waits for the first, while StartRunIntoTheSecondStepsWait leaves its process running
 * for the caller to interrupt.
 */
#include "tests/measure/PlanTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <fstream>
#include <memory>

#include "tests/support/BinDir.h"

namespace {

// Generous, for a sanitizer build on a busy machine.
constexpr int RunLimitMs = 300000;

std::string Text(const QByteArray& bytes) { return std::string(bytes.constData(), bytes.size()); }

}  // namespace

std::string ProgramPath() { return (TestBinDir() / "Calib102.OUT").string(); }

nlohmann::json ToneStep(const std::string& name, int channel, double frequencyHz, int levelDb,
                        const nlohmann::json& limits) {
  return {
      {"name", name},        {"type", "tone"}, {"channel", channel}, {"frequency_hz", frequencyHz},
      {"level_db", levelDb}, {"settle_ms", 0}, {"limits", limits}};
}

nlohmann::json SweepStep(const std::string& name, int channel, int levelDb, double lower,
                         double upper) {
  nlohmann::json mask = nlohmann::json::array();
  for (double f : SweepHz)
    mask.push_back({{"frequency_hz", f}, {"lower", lower}, {"upper", upper}});
  return {{"name", name},        {"type", "sweep"}, {"channel", channel},
          {"level_db", levelDb}, {"settle_ms", 0},  {"limits", {{"mask", mask}}}};
}

nlohmann::json Plan(const std::string& name, const nlohmann::json& steps) {
  return {{"name", name}, {"program", ProgramPath()}, {"steps", steps}};
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // process started next can read the file. Binary mode keeps line ends as given.
  std::ofstream(file, std::ios::binary) << text;
}

std::vector<MeasureRun> RunAll(const std::vector<UnitRun>& runs) {
  const ScratchFolder scratch;
  // Held by pointer because a QProcess can be neither copied nor moved. Declared after `scratch`,
  // so the processes are destroyed before the folder they work in.
  std::vector<std::unique_ptr<QProcess>> processes;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(MeasureEnvironment(
        runs[i].environment, scratch.Path() / ("trace" + std::to_string(i) + ".txt")));
    // A folder of its own: each run keeps its results store in the working directory.
    process->setWorkingDirectory(QString::fromStdString(scratch.Path().string()));
    process->start(QString::fromStdString(MeasureProgram().string()), runs[i].arguments);
    processes.push_back(std::move(process));
  }
  std::vector<MeasureRun> results;
  for (std::size_t i = 0; i < processes.size(); ++i) {
    QProcess& process = *processes[i];
    EXPECT_TRUE(process.waitForFinished(RunLimitMs)) << runs[i].arguments.join(' ').toStdString();
    MeasureRun run;
    // A crash or a signal gives -1, which equals none of the Exit constants, so it cannot pass for
    // a documented ending.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = Text(process.readAllStandardOutput());
    run.err = Text(process.readAllStandardError());
    run.trace = ReadTraceLines(scratch.Path() / ("trace" + std::to_string(i) + ".txt"));
    results.push_back(std::move(run));
  }
  return results;
}

QProcessEnvironment Unit(const char* model, int seed,
                         const std::vector<std::pair<const char*, std::string>>& faults) {
  QProcessEnvironment environment = SimulatorModel(model, seed);
  // insert replaces a variable of the same name, so a fault wins over the model's own setting.
  for (const auto& [name, value] : faults) environment.insert(name, QString::fromStdString(value));
  return environment;
}

nlohmann::json ParseJson(const std::string& text) { return nlohmann::json::parse(text); }

int Recordings(const std::vector<std::string>& trace) {
  int count = 0;
  for (const std::string& call : trace) count += call == "QV_DSPFuncTx 201 0";
  return count;
}

bool StartRunIntoTheSecondStepsWait(QProcess& process, const std::filesystem::path& folder,
                                    const std::filesystem::path& plan,
                                    const std::filesystem::path& trace, const QString& serial,
                                    const QStringList& extra) {
  process.setProcessEnvironment(MeasureEnvironment(Unit("ideal", 1), trace));
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  process.start(
      QString::fromStdString(MeasureProgram().string()),
      QStringList{"run", QString::fromStdString(plan.string()), "--serial", serial} + extra);
  if (!process.waitForStarted()) return false;
  // The recording's fetch, then tone off (2 calls) and the second step's frequency, level and
  // output box (8 calls).
  constexpr std::ptrdiff_t ToneOffCalls = 2;
  constexpr std::ptrdiff_t StepStartCalls = 8;
  const auto waiting = [&] {
    const std::vector<std::string> lines = ReadTraceLines(trace);
    const auto fetched = std::find(lines.begin(), lines.end(), "QV_GetIntArray 8190");
    // The distance counts the fetch itself: with the fetch at index 40 the condition first holds
    // at 51 lines, 11 > 10, when all ten later calls are there.
    return fetched != lines.end() && lines.end() - fetched > ToneOffCalls + StepStartCalls;
  };
  QElapsedTimer waited;
  waited.start();
  while (!waiting() && waited.elapsed() < RunLimitMs) process.waitForFinished(20);
  // The trace alone is not enough: a program that has already ended leaves the same lines behind.
  return waiting() && process.state() == QProcess::Running;
}
