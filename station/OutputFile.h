// Output files opened safely: a regular file or a new one, never a FIFO, a device or a folder
// (an open of a FIFO would wait for a reader, a device would take the report).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace station {

class OutputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OutputFileError unless `path` is a regular file or names none yet: checked before a
// run, so that no unit is measured for a report that cannot be written.
void CheckRegularOrNew(const std::string& path);

// Writes `text` to `path`, replacing a regular file's content or making a new file; throws
// OutputFileError, naming the file, for anything else or a failed write. A FIFO put in the
// file's place after the check is refused too, never waited on.
void WriteRegularOrNewFile(const std::string& path, std::string_view text);

}  // namespace station
