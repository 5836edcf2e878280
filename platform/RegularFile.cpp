#include "platform/RegularFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/System.h"

#ifdef _WIN32
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace platform {

namespace {

namespace fs = std::filesystem;

// What one read of a file takes at most.
constexpr std::size_t ReadChunkBytes = 65536;

FileKind KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::not_found:
      return FileKind::Missing;
    case fs::file_type::regular:
      return FileKind::Regular;
    case fs::file_type::directory:
      return FileKind::Folder;
    case fs::file_type::fifo:
      return FileKind::Fifo;
    case fs::file_type::block:
    case fs::file_type::character:
      return FileKind::Device;
    default:
      return FileKind::Other;
  }
}

// A name for a temporary file beside `target`: hidden, named after it (cut short, so that the name
// stays within a folder's limits) and made unlikely to be taken by a random part.
std::string TemporaryName(const std::string& target) {
  constexpr std::size_t KeptNameBytes = 64;
  // A 64-bit random number in hexadecimal digits, and the text's end.
  constexpr std::size_t RandomPartBytes = 16 + 1;
  static std::mt19937_64 random{std::random_device{}()};
  const fs::path file(target);
  const std::string name = file.filename().string().substr(0, KeptNameBytes);
  char part[RandomPartBytes];
  std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(random()));
  return (file.parent_path() / ("." + name + "." + part + ".part")).string();
}

#ifndef _WIN32

// Names taken by other files before one is free: many only when something makes them on purpose.
constexpr int TemporaryNameAttempts = 16;

// The kind of an opened file, checked again: the path may name another file by now.
FileKind KindOfOpened(int file) {
  struct stat opened {};
  // A descriptor that cannot be examined counts as Other, which both callers refuse.
  if (fstat(file, &opened) != 0) return FileKind::Other;
  if (S_ISREG(opened.st_mode)) return FileKind::Regular;
  if (S_ISDIR(opened.st_mode)) return FileKind::Folder;
  if (S_ISFIFO(opened.st_mode)) return FileKind::Fifo;
  if (S_ISCHR(opened.st_mode) || S_ISBLK(opened.st_mode)) return FileKind::Device;
  return FileKind::Other;
}

#endif

// The path made absolute, with "." and ".." taken out and the links of the part that is there
// followed: the name a file has however it is reached.
std::string ResolvedPath(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return fs::path(path).lexically_normal().string();
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : resolved).string();
}

}  // namespace

FileCheck LookAtFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Tested before the error, because a missing path can set the error code too; as Other it could
  // not be created as a new output.
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return {FileKind::Other, error.message(), {}};
  FileKind kind = KindOf(status.type());
  // On Windows a device's name (NUL, COM1) can look like a regular file; FileExists knows it.
  if (kind == FileKind::Regular && !FileExists(path)) kind = FileKind::Device;
  return {kind, {}, {}};
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  const bool bothThere = fs::exists(a, error) && fs::exists(b, error);
  if (bothThere) return fs::equivalent(a, b, error) && !error;
  return ResolvedPath(a) == ResolvedPath(b);
}

namespace {

// The folder an output goes into: there, a folder, and one this process may write to.
std::string FolderFailure(const std::string& resolved) {
  const fs::path folder = fs::path(resolved).parent_path();
  const FileCheck look = LookAtFile(folder.string());
  if (look.kind == FileKind::Missing) return "the folder '" + folder.string() + "' does not exist";
  if (look.kind != FileKind::Folder) return "'" + folder.string() + "' is not a folder";
#ifndef _WIN32
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    const std::string reason = std::strerror(errno);
    return "the folder '" + folder.string() + "' cannot be written (" + reason + ")";
  }
#endif
  return {};
}

}  // namespace

FileCheck CheckOutputFile(const std::string& path, const std::vector<std::string>& reads) {
  FileCheck check = LookAtFile(path);
  if (check.kind != FileKind::Regular && check.kind != FileKind::Missing) return check;
  if (!check.failure.empty()) return check;
  check.failure = FolderFailure(ResolvedPath(path));
  for (std::size_t i = 0; i < reads.size() && !check.sameAsRead; ++i)
    if (SameFile(path, reads[i])) check.sameAsRead = i;
  return check;
}

std::string WhyNotRead(const FileCheck& check) {
  return check.failure.empty() ? "not a regular file" : check.failure;
}

bool OutputAllowed(const FileCheck& check) {
  return (check.kind == FileKind::Missing || check.kind == FileKind::Regular) &&
         check.failure.empty() && !check.sameAsRead;
}

#ifdef _WIN32

// Pipes and devices are not regular files on Windows, and a path in a folder never names a pipe.
FileText ReadRegularFile(const std::string& path, std::size_t mostBytes) {
  FileText read{{}, LookAtFile(path)};
  if (read.check.kind != FileKind::Regular || !read.check.failure.empty()) return read;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[ReadChunkBytes];
  while (in) {
    in.read(buffer, sizeof buffer);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > mostBytes - text.size()) {
      read.tooLarge = true;
      return read;
    }
    text.append(buffer, got);
  }
  if (!in.eof())
    read.check.failure = "cannot be read";
  else
    read.text = std::move(text);
  return read;
}

namespace {

// Removes the file at `target`, already found regular; why it could not, or nothing.
std::string RemoveAt(const std::string& target) {
  std::error_code error;
  fs::remove(target, error);
  return error ? error.message() : std::string();
}

}  // namespace

PendingFile::PendingFile(const std::string& path, std::string_view text)
    : target_(ResolvedPath(path)), check_(LookAtFile(target_)) {
  if (!OutputAllowed(check_)) return;
  const std::string temporary = TemporaryName(target_);
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    check_.failure = "cannot be written";
    return;
  }
  temporary_ = temporary;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) check_.failure = "cannot be written";
}

bool PendingFile::Commit() {
  if (!OutputAllowed(check_) || temporary_.empty()) return false;
  check_ = LookAtFile(target_);
  if (!OutputAllowed(check_)) return false;
  std::error_code error;
  fs::rename(temporary_, target_, error);
  if (error) {
    check_.failure = error.message();
    return false;
  }
  temporary_.clear();
  return true;
}

#else

// The path is looked at before it is opened, so a device is never opened; it is opened without
// blocking, so that a FIFO put in its place in between cannot stall the open; and the opened
// file is checked once more.
FileText ReadRegularFile(const std::string& path, std::size_t mostBytes) {
  FileText read{{}, LookAtFile(path)};
  if (read.check.kind == FileKind::Missing) read.check.failure = std::strerror(ENOENT);
  if (read.check.kind != FileKind::Regular || !read.check.failure.empty()) return read;
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) {
    read.check.failure = std::strerror(errno);
    return read;
  }
  read.check.kind = KindOfOpened(file);
  struct stat status {};
  if (read.check.kind == FileKind::Regular && fstat(file, &status) == 0 &&
      static_cast<std::uintmax_t>(status.st_size) > mostBytes)
    read.tooLarge = true;
  if (read.check.kind == FileKind::Regular && !read.tooLarge) {
    std::string text;
    char buffer[ReadChunkBytes];
    for (;;) {
      const ssize_t got = ::read(file, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        read.check.failure = std::strerror(errno);
        break;
      }
      if (got == 0) {
        read.text = std::move(text);
        break;
      }
      if (static_cast<std::size_t>(got) > mostBytes - text.size()) {
        read.tooLarge = true;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(file);
  return read;
}

namespace {

// Removes the file at `target`, already found regular; why it could not, or nothing.
std::string RemoveAt(const std::string& target) {
  if (unlink(target.c_str()) != 0 && errno != ENOENT) return std::strerror(errno);
  return {};
}

}  // namespace

// The temporary file is made new (never an old one reused, nor one an attacker put there), with
// the mode of the file it replaces, and is on the disk before it is renamed: a power cut after
// the rename finds the whole text, not an empty file.
PendingFile::PendingFile(const std::string& path, std::string_view text)
    : target_(ResolvedPath(path)), check_(LookAtFile(target_)) {
  if (!OutputAllowed(check_)) return;
  constexpr mode_t NewFileMode = 0666;  // as the umask allows
  constexpr mode_t ModeBits = 07777;
  struct stat replaced {};
  const bool replacing = check_.kind == FileKind::Regular && stat(target_.c_str(), &replaced) == 0;
  int file = -1;
  for (int attempt = 0; attempt < TemporaryNameAttempts && file < 0; ++attempt) {
    const std::string temporary = TemporaryName(target_);
    file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, NewFileMode);
    if (file >= 0) temporary_ = temporary;
    if (file < 0 && errno != EEXIST) break;
  }
  if (file < 0) {
    check_.failure = std::strerror(errno);
    return;
  }
  if (replacing) fchmod(file, replaced.st_mode & ModeBits);
  bool written = true;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t wrote = write(file, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) done += static_cast<std::size_t>(wrote);
  }
  while (written && fsync(file) != 0) {
    if (errno != EINTR) written = false;
  }
  const int error = written ? 0 : errno;
  if (close(file) != 0 && written) check_.failure = std::strerror(errno);
  if (!written) check_.failure = std::strerror(error == 0 ? EIO : error);
}

bool PendingFile::Commit() {
  if (!OutputAllowed(check_) || temporary_.empty()) return false;
  // A FIFO or a device put in the file's place since is left as it is.
  check_ = LookAtFile(target_);
  if (!OutputAllowed(check_)) return false;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    check_.failure = std::strerror(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

#endif

std::string RemoveRegularFile(const std::string& path) {
  const std::string target = ResolvedPath(path);
  const FileCheck check = LookAtFile(target);
  if (check.kind == FileKind::Missing) return {};
  if (check.kind != FileKind::Regular)
    return check.failure.empty() ? "not a regular file" : check.failure;
  return RemoveAt(target);
}

PendingFile::~PendingFile() {
  if (temporary_.empty()) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
}

}  // namespace platform
