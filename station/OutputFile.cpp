#include "station/OutputFile.h"

#include <filesystem>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace station {

namespace {

std::string NotRegular(const std::string& path) {
  return "'" + path + "' is not a regular file; nothing is written to it";
}

}  // namespace

void CheckRegularOrNew(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw OutputFileError(NotRegular(path));
}

#ifdef _WIN32

// Pipes and devices are not regular files on Windows, and a path in a folder never names a pipe.
void WriteRegularOrNewFile(const std::string& path, std::string_view text) {
  CheckRegularOrNew(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw OutputFileError("'" + path + "' cannot be written");
}

#else

// Looked at before it is opened, so that a device is never opened; opened without blocking, so
// that a FIFO put in its place in between cannot stall the open (it fails without a reader);
// the opened file checked once more before it is emptied and written.
void WriteRegularOrNewFile(const std::string& path, std::string_view text) {
  CheckRegularOrNew(path);
  constexpr mode_t NewFileMode = 0666;  // as the umask allows
  const int file =
      open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, NewFileMode);
  if (file < 0) throw OutputFileError("'" + path + "' cannot be written: " + std::strerror(errno));
  struct stat opened {};
  if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(file);
    throw OutputFileError(NotRegular(path));
  }
  bool written = ftruncate(file, 0) == 0;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t wrote = write(file, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) done += static_cast<std::size_t>(wrote);
  }
  const int error = written ? 0 : errno;
  if (close(file) != 0 && written) throw OutputFileError("'" + path + "' cannot be written");
  if (!written) throw OutputFileError("'" + path + "' cannot be written: " + std::strerror(error));
}

#endif

}  // namespace station
