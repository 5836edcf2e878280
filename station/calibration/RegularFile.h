// A file a command names, read whole as the programs open their files: only a regular file
// (links followed), never waiting on a FIFO or a device put in its place.
#pragma once

#include <optional>
#include <string>

namespace station {

struct RegularFileContents {
  std::optional<std::string> text;  // the file's bytes; empty when it cannot be read
  std::string failure;              // why not, for a message
};

RegularFileContents ReadRegularFile(const std::string& path);

}  // namespace station
