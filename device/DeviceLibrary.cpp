/*
 * Loads the device library and opens the device with a program path. The path is joined from
 * directory and name, then packed behind a length byte for QV_Initialize.
 */
#include "device/DeviceLibrary.h"

#include <algorithm>
#include <iostream>

#include "device/QuorvaDll.h"

namespace device {

LengthPrefixedText ToLengthPrefixedText(std::string_view bytes) {
  LengthPrefixedText text{};
  // The limit keeps the count within the single length byte; the array's unused tail stays zero.
  const std::size_t count = std::min(bytes.size(), MaxPathTextBytes);
  text[0] = static_cast<std::uint8_t>(count);
  std::copy_n(bytes.begin(), count, text.begin() + 1);
  return text;
}

std::string ProgramFilePath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  path += PathDelimiter;
  path += name;
  return path;
}

platform::ModuleHandle LoadDeviceLibrary(void (*showFailure)(const std::string& text)) {
  const platform::ModuleHandle handle = LoadLibrary(platform::LibraryFileName(DeviceLibraryName));
  // The null handle is still returned after the message, so the caller decides whether to go on.
  if (handle == nullptr) showFailure(DeviceLibraryLoadError);
  return handle;
}

void InitializeDevice(std::string_view path) {
  const LengthPrefixedText text = ToLengthPrefixedText(path);
  QV_Initialize(text.data());
}

void InitializeDeviceInDirectory(const platform::CurrentDirectory& dir, std::string_view name) {
  if (!dir.failure.empty()) {
    std::cerr << "The working directory cannot be read (" << dir.failure << "), so no " << name
              << " is loaded.\n";
    // An empty view becomes a length byte of 0.
    InitializeDevice({});
    return;
  }
  InitializeDevice(ProgramFilePath(dir.path, name));
}

}  // namespace device
