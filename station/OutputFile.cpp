#include "station/OutputFile.h"

#include <filesystem>
#include <fstream>

namespace station {

void CheckRegularOrNew(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw OutputFileError("'" + path + "' is not a regular file; nothing is written to it");
}

void WriteRegularOrNewFile(const std::string& path, std::string_view text) {
  CheckRegularOrNew(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw OutputFileError("'" + path + "' cannot be written");
}

}  // namespace station
