// A plan or reference curve file that cannot be used: where in which file, and why.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace station {

// A position in a text file, both counted from 1; the column counts characters (UTF-8 sequences).
struct SourcePosition {
  std::int32_t line = 1;
  std::int32_t column = 1;
};

// The file's text does not make a plan (or a reference curve, or a report to make a mask of):
// what() reads "FILE:LINE:COLUMN: KEY: why", or "FILE:LINE:COLUMN: why" for a fault of the JSON
// itself; or just why, for a fault of several files together (no file, no position).
class PlanError : public std::runtime_error {
 public:
  PlanError(std::string file, SourcePosition position, std::string key, const std::string& why);
  explicit PlanError(const std::string& why);
  const std::string& File() const { return file_; }
  SourcePosition Position() const { return position_; }
  const std::string& Key() const { return key_; }
  const std::string& Why() const { return why_; }

 private:
  std::string file_;
  SourcePosition position_;
  std::string key_;
  std::string why_;
};

// A file named by the command line or a plan that cannot be read (absent, not a regular file).
class PlanFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace station
