// quorva-measure when the device or its files fail, when it is interrupted, and its progress
// line on a terminal: a clear message, the tone off and the device closed, the documented exit
// code.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/measure/MeasureRun.h"
#include "tests/support/BinDir.h"
#include "tests/testmodule/DeviceCalls.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves it to the program to declare this. RunOnTerminal hands it to posix_spawn, so that
// the child gets the test's own environment.
extern char** environ;
#endif

namespace {

constexpr int ExitDeviceFailure = 1;
constexpr int ExitRecordingFailed = 3;
// 128 + 2, the code that shells report for a program ended by SIGINT. Here the program returns it
// itself after its clean-up.
constexpr int ExitAfterCtrlC = 130;

// Neither command line names a program file, so a test can append --program or leave the program
// to look in its working directory. A settle time of 0 spares the wait before each recording.
const QStringList Tone = {"tone", "--channel",   "1", "--frequency", "1000", "--level",
                          "80",   "--settle-ms", "0"};
const QStringList Sweep = {"sweep", "--channel", "1", "--level", "80", "--settle-ms", "0"};

// The last calls of a run that ends with the tone off and the device closed.
Calls ToneOffAndClose() { return Joined({ToneCalls(0, 0), {"QV_Close"}}); }

// The size is compared first, because stepping back past the start of the trace would be
// undefined. A trace shorter than `last` is simply no match.
bool EndsWith(const std::vector<std::string>& trace, const Calls& last) {
  return trace.size() >= last.size() &&
         Calls(trace.end() - static_cast<std::ptrdiff_t>(last.size()), trace.end()) == last;
}

TEST(MissingProgramFile, IsNamedBeforeTheDeviceIsOpened) {
  const ScratchFolder empty;
  const std::string named = (empty.Path() / "Absent.OUT").string();
  for (const QStringList& command : {Tone, Sweep}) {
    const MeasureRun given =
        RunMeasure(command + QStringList{"--program", QString::fromStdString(named)});
    EXPECT_EQ(given.exitCode, ExitDeviceFailure);
    EXPECT_EQ(given.err, "quorva-measure: no DSP program file '" + named + "'\n");
    EXPECT_TRUE(given.trace.empty());

    // Without --program: Calib102.OUT in the working directory, as the window looks for it.
    const MeasureRun here = RunMeasure(command, {}, empty.Path());
    EXPECT_EQ(here.exitCode, ExitDeviceFailure);
    // The message shows the resolved path, so the expected one is made canonical too; otherwise
    // the texts would differ where the temporary folder is reached through a symbolic link.
    EXPECT_EQ(here.err, "quorva-measure: no DSP program file '" +
                            (std::filesystem::canonical(empty.Path()) / "Calib102.OUT").string() +
                            "'\n");
    EXPECT_TRUE(here.trace.empty());
  }
}

TEST(ZeroByteCount, EndsWithTheToneOffTheDeviceClosedAndExitCode3) {
  QProcessEnvironment zero;
  zero.insert("QUORVA_SIM_RX_BYTES", "0");
  for (const QStringList& command : {Tone, Sweep}) {
    const MeasureRun run = RunMeasure(command, zero);
    EXPECT_EQ(run.exitCode, ExitRecordingFailed);
    EXPECT_EQ(run.err,
              "quorva-measure: the recording failed: the device reported 0 bytes, not one "
              "complete sample pair; the tone is off\n");
    // Nothing may be printed before the failure, not even the header of a sweep's table.
    EXPECT_EQ(run.out, "");
    // EndsWith compares without gaps, so a fetch between the recording's two calls and the
    // tone-off would break the match.
    EXPECT_TRUE(EndsWith(run.trace,
                         Joined({{"QV_DSPFuncTx 201 0", "QV_DSPFuncRx 201 0"}, ToneOffAndClose()})))
        << "nothing fetched, then the tone off";
  }
}

// Its folder is looked at before the device is touched, not after the tone was measured.
TEST(UnwritableSpectrumFile, IsRefusedBeforeTheDeviceIsTouched) {
  const ScratchFolder scratch;
  const std::filesystem::path folder = scratch.Path() / "no-such-folder";
  const std::string file = (folder / "spectrum.csv").string();
  const MeasureRun run = RunMeasure(Tone + QStringList{"--spectrum", QString::fromStdString(file)});
  EXPECT_EQ(run.exitCode, ExitDeviceFailure);
  // The folder does not exist, so canonical() would throw here; weakly_canonical() resolves the
  // part that does. The message gives the file as typed but the folder resolved.
  EXPECT_EQ(run.err, "quorva-measure: the spectrum file '" + file +
                         "' cannot be written: the folder '" +
                         std::filesystem::weakly_canonical(folder).string() + "' does not exist\n");
  EXPECT_TRUE(run.trace.empty());
}

#if !defined(_WIN32)

TEST(MissingDeviceLibrary, StopsTheProgramBeforeItRunsWithTheSystemsMessage) {
  const ScratchFolder alone;
  const std::filesystem::path copy = alone.Path() / "quorva-measure";
  // The program is copied away from its device library. Calib102.OUT goes along, so that the
  // library is the one thing missing.
  std::filesystem::copy_file(MeasureProgram(), copy);
  std::filesystem::copy_file(TestBinDir() / "Calib102.OUT", alone.Path() / "Calib102.OUT");
  const MeasureRun run = RunMeasure(Tone, {}, alone.Path(), copy);
  // The dynamic loader's own exit code for a program whose library is missing.
  EXPECT_EQ(run.exitCode, 127);
  EXPECT_NE(run.err.find("libQUORVADLL.so"), std::string::npos) << run.err;
  EXPECT_TRUE(run.trace.empty());
}

TEST(CtrlC, DuringASweepSwitchesTheToneOffAndClosesTheDevice) {
  const ScratchFolder scratch;
  const std::filesystem::path trace = scratch.Path() / "trace.txt";
  // Started by hand and not through RunMeasure, because the signal has to be sent while the
  // program is still running.
  QProcess process;
  process.setProcessEnvironment(MeasureEnvironment({}, trace));
  process.setWorkingDirectory(QString::fromStdString(TestBinDir().string()));
  // Long waits, so that the signal comes during one.
  process.start(QString::fromStdString(MeasureProgram().string()),
                {"sweep", "--channel", "1", "--level", "80", "--settle-ms", "60000"});
  ASSERT_TRUE(process.waitForStarted());
  // Polls until the trace has 13 lines, for at most 60 seconds. waitForFinished(20) serves as the
  // pause and returns at once if the program ends early.
  QElapsedTimer waited;
  waited.start();
  // The sweep's first frequency sent: the first step's wait has begun.
  while (ReadTraceLines(trace).size() < 13 && waited.elapsed() < 60000) process.waitForFinished(20);
  // QProcess gives 0 as the id of a process that is not running, and kill() with 0 signals the
  // caller's whole process group, so the signal must not be sent after an early exit.
  ASSERT_EQ(process.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  // 30 seconds is half the settle time of 60, so the program can end within it only if the signal
  // cuts the wait short.
  ASSERT_TRUE(process.waitForFinished(30000)) << "the wait did not end";
  // A process killed by SIGINT itself would count as a crash here; a normal exit shows that the
  // signal was handled.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), ExitAfterCtrlC);
  EXPECT_EQ(process.readAllStandardError().toStdString(),
            "quorva-measure: interrupted by signal 2: the tone is off and the device closed\n");
  const std::vector<std::string> lines = ReadTraceLines(trace);
  EXPECT_TRUE(EndsWith(lines, ToneOffAndClose()));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("QV_DSPFuncTx 201"); }),
            0)
      << "interrupted before the first recording";
}

// Runs the program with standard error on a new terminal; what the terminal showed.
std::string RunOnTerminal(const std::vector<std::string>& arguments, int& exitCode) {
  int terminal = -1, device = -1;
  // On this path exitCode keeps the caller's value, -1 in the test below, and the returned text
  // shows up in the failure message.
  if (openpty(&terminal, &device, nullptr, nullptr, nullptr) != 0) return "openpty failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, device, STDERR_FILENO);
  // The sweep's table goes to /dev/null, so that the terminal shows standard error alone.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, terminal);
  const std::string program = MeasureProgram().string();
  // posix_spawn wants pointers to non-const char but does not change the strings. They point into
  // `program` and `arguments`, which have to live until the call, and a null pointer must end the
  // list.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child inherits the working directory, where it looks for Calib102.OUT. The change holds
  // for the whole test process, so it is undone right after the spawn.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(TestBinDir());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  // Must come before the reading: while the parent holds the device side open, the terminal does
  // not hang up when the child exits, and read() would wait for ever.
  close(device);
  std::string shown;
  if (spawned == 0) {
    char buffer[4096];
    // After the hang-up Linux gives an error and not 0; either ends the loop. Reading before
    // waitpid also keeps a child that fills the terminal's buffer from blocking.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    int status = 0;
    waitpid(pid, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(terminal);
  return shown;
}

TEST(ProgressLine, OfASweepShowsOnATerminalAndEndsCleared) {
  int exitCode = -1;
  const std::string shown =
      RunOnTerminal({"sweep", "--channel", "1", "--level", "80", "--settle-ms", "0"}, exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(shown.find("sweep step 1 of 11: 250 Hz"), std::string::npos) << shown;
  // This last text is 29 characters long, which is the number of blanks expected at the end, so a
  // change to its wording changes that count too.
  EXPECT_NE(shown.find("sweep step 11 of 11: 10000 Hz"), std::string::npos) << shown;
  // Blanked and the cursor back at the line's start.
  EXPECT_TRUE(shown.ends_with(std::string(29, ' ') + "\r")) << shown;
}

#endif

}  // namespace
