#include "platform/RegularFile.h"

#include <cstdint>
#include <filesystem>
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

namespace {

namespace fs = std::filesystem;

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

#ifndef _WIN32

// The kind of an opened file, checked again: the path may name another file by now.
FileKind KindOfOpened(int file) {
  struct stat opened {};
  if (fstat(file, &opened) != 0) return FileKind::Other;
  if (S_ISREG(opened.st_mode)) return FileKind::Regular;
  if (S_ISDIR(opened.st_mode)) return FileKind::Folder;
  if (S_ISFIFO(opened.st_mode)) return FileKind::Fifo;
  if (S_ISCHR(opened.st_mode) || S_ISBLK(opened.st_mode)) return FileKind::Device;
  return FileKind::Other;
}

#endif

}  // namespace

FileCheck LookAtFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return {};
  if (error) return {FileKind::Other, error.message(), {}};
  FileKind kind = KindOf(status.type());
  // On Windows a device's name (NUL, COM1) can look like a regular file; FileExists knows it.
  if (kind == FileKind::Regular && !FileExists(path)) kind = FileKind::Device;
  return {kind, {}, {}};
}

FileCheck CheckOutputFile(const std::string& path, const std::vector<std::string>& reads) {
  FileCheck check = LookAtFile(path);
  if (check.kind != FileKind::Regular) return check;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    std::error_code error;
    if (fs::equivalent(path, reads[i], error)) {
      check.sameAsRead = i;
      break;
    }
  }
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
  char buffer[65536];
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

FileCheck WriteRegularOrNewFile(const std::string& path, std::string_view text) {
  FileCheck check = LookAtFile(path);
  if (!OutputAllowed(check)) return check;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) check.failure = "cannot be written";
  return check;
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
    char buffer[65536];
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

FileCheck WriteRegularOrNewFile(const std::string& path, std::string_view text) {
  FileCheck check = LookAtFile(path);
  if (!OutputAllowed(check)) return check;
  constexpr mode_t NewFileMode = 0666;  // as the umask allows
  const int file =
      open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, NewFileMode);
  if (file < 0) {
    check.failure = std::strerror(errno);
    return check;
  }
  check.kind = KindOfOpened(file);
  if (check.kind != FileKind::Regular) {
    close(file);
    return check;
  }
  bool written = ftruncate(file, 0) == 0;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t wrote = write(file, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) done += static_cast<std::size_t>(wrote);
  }
  const int error = written ? 0 : errno;
  if (close(file) != 0 && written) check.failure = std::strerror(errno);
  if (!written) check.failure = std::strerror(error);
  return check;
}

#endif
