#include "measure/FileChecks.h"

#include <filesystem>
#include <system_error>

#include "platform/System.h"

namespace {

namespace fs = std::filesystem;

std::string Named(std::string_view role, const std::string& path) {
  return "the " + std::string(role) + " '" + path + "'";
}

// Why a file that is there is not a regular one.
std::string NotRegular(std::string_view role, const std::string& path, fs::file_type type) {
  const std::string named = Named(role, path);
  switch (type) {
    case fs::file_type::directory:
      return named + " is a folder, not a regular file";
    case fs::file_type::fifo:
      return named + " is a FIFO, not a regular file";
    case fs::file_type::block:
    case fs::file_type::character:
      return named + " is a device, not a regular file";
    default:
      return named + " is not a regular file";
  }
}

}  // namespace

void CheckFileToRead(const FileRead& file) {
  if (FileExists(file.path)) return;
  std::error_code error;
  const fs::file_status status = fs::status(file.path, error);
  if (!fs::exists(status)) throw FileRefused("no " + std::string(file.role) + " '" + file.path + "'");
  throw FileRefused(NotRegular(file.role, file.path, status.type()));
}

void CheckFileToWrite(const std::string& path, std::string_view role,
                      const std::vector<FileRead>& reads) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return;
  if (error)
    throw FileRefused(Named(role, path) + " cannot be written (" + error.message() + ")");
  // FileExists as well: on Windows it also refuses the names of devices (NUL, COM1).
  if (status.type() != fs::file_type::regular || !FileExists(path))
    throw FileRefused(NotRegular(role, path, status.type()));
  for (const FileRead& read : reads) {
    if (fs::equivalent(path, read.path, error))
      throw FileRefused(Named(role, path) + " is " + Named(read.role, read.path) +
                        ", which the run reads");
  }
}
