// The files a run reads and writes, checked before the device is touched: only a regular file
// is read, and only a regular file or a new one is written, so that no FIFO, device or folder can
// hold the run or take its output, and no output overwrites a file the run reads.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A file refused; what() names it, its role and why.
class FileRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file a run reads, named by its role ("DSP program file") in messages: its path and role.
struct FileRead {
  std::string path;
  std::string_view role;
};

// Throws FileRefused unless `file.path` names a regular file (links followed): "no <role> '<path>'"
// when nothing is there, what it is instead otherwise.
void CheckFileToRead(const FileRead& file);

// Throws FileRefused, naming the file by `role` ("spectrum file"), unless `path` names a regular
// file or nothing yet, and none of `reads` (by another name or through a link too).
void CheckFileToWrite(const std::string& path, std::string_view role,
                      const std::vector<FileRead>& reads);
