// The reports' output files, opened by the one rule of platform/RegularFile.h, with the station's
// messages: a regular file or a new one, never one of the command's inputs, a FIFO, a device or
// a folder (an open of a FIFO would wait for a reader, a device would take the report).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace station {

class OutputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OutputFileError unless `path` is a regular file or names none yet, and is none of
// `inputs` by any name or link: checked before a run, so that no unit is measured for a report
// that cannot be written.
void CheckRegularOrNew(const std::string& path, const std::vector<std::string>& inputs);

// Writes `text` to `path`, replacing a regular file's content or making a new file; throws
// OutputFileError, naming the file, for anything else or a failed write. A FIFO put in the
// file's place after the check is refused too, never waited on.
void WriteRegularOrNewFile(const std::string& path, std::string_view text);

}  // namespace station
