// Files opened safely: only a regular file is read, only a regular file or a new one is written,
// an output is never one of the files being read, and no open ever waits on a FIFO or opens a
// device put in a file's place. Paths are the operating system's own bytes.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a path names, links followed.
enum class FileKind { Missing, Regular, Folder, Fifo, Device, Other };

struct FileCheck {
  FileKind kind = FileKind::Missing;
  // The system's reason when the path could not be looked at, read or written.
  std::string failure;
  // For an output: the index, among the files read, of the one it is by any name or link.
  std::optional<std::size_t> sameAsRead;
};

// What `path` names; a path whose status cannot be read is Other, with the reason.
FileCheck LookAtFile(const std::string& path);

// Whether `path` may take an output: a regular file or nothing yet, and none of `reads`.
FileCheck CheckOutputFile(const std::string& path, const std::vector<std::string>& reads);
bool OutputAllowed(const FileCheck& check);

struct FileText {
  std::optional<std::string> text;  // the file's bytes, when it was read
  FileCheck check;                  // what the path named, and why it was not read
  bool tooLarge = false;            // it holds more than the bytes allowed, and was not read
};

// Reads a regular file whole. A FIFO, device or folder is refused, also one put in the file's
// place between the look and the open; so is a file of more than `mostBytes`, before it is read
// whole (and one that grows past them while it is read).
FileText ReadRegularFile(const std::string& path,
                         std::size_t mostBytes = std::numeric_limits<std::size_t>::max());
// Why a file was not read, for a message: the system's reason, or "not a regular file".
std::string WhyNotRead(const FileCheck& check);

// Replaces a regular file's content with `text` or makes a new file; refuses anything else, also
// a FIFO put in the file's place after a check. Returns what was found and, on failure, why:
// written when OutputAllowed holds of it.
FileCheck WriteRegularOrNewFile(const std::string& path, std::string_view text);
