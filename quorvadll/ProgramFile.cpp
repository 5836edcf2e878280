#include "quorvadll/ProgramFile.h"

#include <optional>
#include <string>

#ifdef _WIN32
// The C++ library of MinGW defines it already.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quorva_dll {
namespace {

#ifdef _WIN32

// The first `count` bytes of the regular file at `path`, or fewer if it is shorter; nothing when
// the path names anything else. Devices (CON, NUL, COM1) and pipes are told apart from files
// both by their attributes and by the type of the opened handle.
std::optional<std::string> RegularFileHead(const std::string& path, std::size_t count) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return std::nullopt;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> head;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    std::string bytes(count, '\0');
    DWORD read = 0;
    if (ReadFile(file, bytes.data(), static_cast<DWORD>(count), &read, nullptr) != 0) {
      bytes.resize(read);
      head = std::move(bytes);
    }
  }
  CloseHandle(file);
  return head;
}

#else

// The first `count` bytes of the regular file at `path`, or fewer if it is shorter; nothing when
// the path names anything else. The path is looked at before it is opened, so a device is never
// opened; it is opened without blocking, so a FIFO put in its place in between cannot stall the
// call, and the opened file is checked once more.
std::optional<std::string> RegularFileHead(const std::string& path, std::size_t count) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#ifdef O_CLOEXEC
  flags |= O_CLOEXEC;
#endif
  const int file = open(path.c_str(), flags);
  if (file < 0) return std::nullopt;
  std::optional<std::string> head;
  struct stat opened {};
  if (fstat(file, &opened) == 0 && S_ISREG(opened.st_mode)) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    bool failed = false;
    while (filled < count) {
      const ssize_t read = ::read(file, bytes.data() + filled, count - filled);
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) failed = true;
      if (read <= 0) break;
      filled += static_cast<std::size_t>(read);
    }
    if (!failed) {
      bytes.resize(filled);
      head = std::move(bytes);
    }
  }
  close(file);
  return head;
}

#endif

}  // namespace

Program ProgramOfFileHead(std::string_view head) {
  head = head.substr(0, ProgramFileHeadBytes);
  std::string_view line = head.substr(0, head.find('\n'));
  if (line.size() < head.size() && line.ends_with('\r')) line.remove_suffix(1);
  if (line == CalibrationProgramMagic) return Program::Calibration;
  if (line == BandPassProgramMagic) return Program::BandPass;
  return Program::None;
}

Program ReadProgramFile(std::string_view path) {
  // A zero byte would end the name early and name another file.
  if (path.empty() || path.find('\0') != std::string_view::npos) return Program::None;
  const std::optional<std::string> head = RegularFileHead(std::string(path), ProgramFileHeadBytes);
  return head ? ProgramOfFileHead(*head) : Program::None;
}

}  // namespace quorva_dll
