/*
 * Runs a helper program as a separate process and hands its output to the test through a pipe. The
 * constructor spawns the child with its standard output, and on request its standard error, on the
 * pipe's write end, and keeps the read end. The read methods take bytes from there, Wait collects
 * the exit status, and the destructor kills and reaps a child nobody waited for. Read large output
 * before calling Wait: a child blocked on a full pipe never exits.
 */
#include "tests/store/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/BinDir.h"

extern char** environ;

namespace {
constexpr int SignalExitBase = 128;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           Errors errors) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe for " + program);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  if (errors == Errors::Output) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  }
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  // posix_spawn takes pointers to mutable characters, so the arguments are copied; argv points
  // into these copies, which must not change before the spawn.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end open, ReadAll would never see the end of the output.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
  if (result != 0) {
    // A constructor that throws gets no destructor call, so the read end is closed here.
    close(output_);
    throw std::runtime_error("cannot start " + program);
  }
}

ChildProcess::~ChildProcess() {
  if (!waited_) {
    kill(pid_, SIGKILL);
    Wait();
  }
  close(output_);
}

std::string ChildProcess::ReadLine() {
  std::string line;
  char c = 0;
  while (read(output_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

std::string ChildProcess::ReadAll() {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void ChildProcess::Kill(int signal) { kill(pid_, signal); }

int ChildProcess::Wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  if (WIFSIGNALED(status)) return SignalExitBase + WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::string HelperProgram(const std::string& name) { return (TestBinDir() / name).string(); }
