// Files opened safely: only a regular file is read, only a regular file or a new one is written,
// an output is never one of the files being read, and no open ever waits on a FIFO or opens a
// device put in a file's place. An output is written whole or not at all: to a temporary file in
// its folder, renamed over its name once complete. Paths are the operating system's own bytes.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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

// Whether two paths name one file: the same device and inode when both are there, the same
// resolved path when one is not there yet (a file a program will make under that name).
bool SameFile(const std::string& a, const std::string& b);

// Whether `path` may take an output: a regular file or nothing yet, in a folder that is there and
// may be written (failure says why not), and none of `reads` by SameFile.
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

// Removes the regular file `path` names (a link's target), so that nothing stays under the name;
// nothing there is no failure. Returns the system's reason when it cannot, empty otherwise.
std::string RemoveRegularFile(const std::string& path);

// An output's text, written to a new temporary file in the folder of the file `path` names (a
// link's target) and renamed over that file by Commit, so that a full disk, a failure or a
// signal never leaves a part of it under the name. The temporary file is removed with the object
// when it was not committed. Only a regular file or a new one is replaced; a FIFO or a device put
// in the file's place is refused, never opened.
class PendingFile {
 public:
  PendingFile(const std::string& path, std::string_view text);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // What was found under the name and, when the text could not be written or renamed, why:
  // OutputAllowed holds of it while all is well.
  const FileCheck& Check() const { return check_; }
  // Puts the written text under the name; false, with Check() saying why, when it cannot.
  bool Commit();

 private:
  std::string target_;     // the file replaced, resolved
  std::string temporary_;  // empty once renamed or when none was made
  FileCheck check_;
};

}  // namespace platform
