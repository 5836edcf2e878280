#include "station/calibration/RegularFile.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace station {
namespace {

constexpr const char* NotRegular = "not a regular file";

}  // namespace

#ifdef _WIN32

// Pipes and devices (CON, NUL) are not regular files on Windows, and a path names a pipe only
// in the pipe namespace, never in a folder.
RegularFileContents ReadRegularFile(const std::string& path) {
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {std::nullopt, NotRegular};
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return {std::nullopt, "cannot be read"};
  return {std::move(text), {}};
}

#else

// The path is looked at before it is opened, so a device is never opened; it is opened without
// blocking, so that a FIFO put in its place in between cannot stall the call; and the opened
// file is checked once more.
RegularFileContents ReadRegularFile(const std::string& path) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) return {std::nullopt, std::strerror(errno)};
  if (!S_ISREG(named.st_mode)) return {std::nullopt, NotRegular};
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return {std::nullopt, std::strerror(errno)};
  RegularFileContents contents;
  struct stat opened {};
  if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    contents.failure = NotRegular;
  } else {
    std::string text;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(file, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        contents.failure = std::strerror(errno);
        break;
      }
      if (got == 0) {
        contents.text = std::move(text);
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(file);
  return contents;
}

#endif

}  // namespace station
