// A program started by a test, with its standard output read through a pipe: the store's writers
// as separate processes, as separate stations are.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
 public:
  enum class Errors { Test, Output };
  // Starts the program with its arguments; its standard error goes to the test's, or (Output)
  // with its standard output into the pipe.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               Errors errors = Errors::Test);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its standard output, without the line break; empty at its end.
  std::string ReadLine();
  // All the rest of its output.
  std::string ReadAll();
  void Kill(int signal);
  // Waits for its end: its exit code, or 128 plus the signal that ended it.
  int Wait();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool waited_ = false;
};

// The path of a test helper program built beside the tests.
std::string HelperProgram(const std::string& name);
