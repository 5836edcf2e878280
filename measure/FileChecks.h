// The one rule for the files a command reads, keeps and writes, applied before the device is
// touched: only a regular file is read; an output is a regular file or a new one, in a folder
// that is there and may be written, and never a file the command reads or keeps (the plan, the
// DSP program, a reference curve or correction file, the results store and its journals) nor
// another of its outputs, by any name or link. Outputs are written whole or not at all, and the
// files under their names are removed before a measurement, so that a command that ends without
// its results leaves none under them, never an earlier run's.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace measure {

// A file refused; what() names it, its role and why.
class FileRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output that is a file the command reads or keeps, or another of its outputs: a wrong
// command line, whose what() names both files.
class OutputClash : public FileRefused {
 public:
  using FileRefused::FileRefused;
};

// A file by its role in messages ("DSP program file", "JUnit file"): its path and role.
struct NamedFile {
  std::string path;
  std::string_view role;
};

// Throws FileRefused unless `file.path` names a regular file (links followed): "no <role> '<path>'"
// when nothing is there, what it is instead otherwise.
void CheckFileToRead(const NamedFile& file);

// The outputs of one command, checked together.
class CommandOutputs {
 public:
  // Throws OutputClash when an output is one of `kept` (what the command reads or keeps) or an
  // output before it, FileRefused when it is no regular file and no new one, or its folder is
  // not there or cannot be written.
  CommandOutputs(std::vector<NamedFile> outputs, const std::vector<NamedFile>& kept);

  // Removes the files under the outputs' names, before anything is measured. Throws FileRefused.
  void RemoveEarlier() const;

  // Writes texts[i] to the i-th output: each to a temporary file in its folder first, and only
  // when all are written and no signal has come, each renamed over its name. Throws FileRefused
  // or Interrupted; a failed write touches no output's name (only a rename refused after an
  // earlier one was done would leave that one's text).
  void Write(const std::vector<std::string>& texts) const;

 private:
  std::vector<NamedFile> outputs_;
};

}  // namespace measure
