// What all three programs do with the device library besides its operations: load it by name
// and open the device with a DSP program file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/System.h"

namespace device {

inline constexpr const char* DeviceLibraryName = "QUORVADLL";
inline constexpr const char* DeviceLibraryLoadError = "Error Loading OrvikInterface DLL Library";
// The calibration program the test module and quorva-measure run, from the working directory.
inline constexpr const char* CalibrationProgramName = "Calib102.OUT";

// The longest path QV_Initialize takes, in bytes.
inline constexpr std::size_t MaxPathTextBytes = 255;

// One length byte, then at most 255 bytes; no terminator.
using LengthPrefixedText = std::array<std::uint8_t, MaxPathTextBytes + 1>;

// The first 255 bytes of `bytes` behind their length byte.
LengthPrefixedText ToLengthPrefixedText(std::string_view bytes);

// dir, the platform's separator and name; the separator is always added.
std::string ProgramFilePath(std::string_view dir, std::string_view name);

// Loads the library by its platform file name; on failure calls showFailure with the message.
platform::ModuleHandle LoadDeviceLibrary(void (*showFailure)(const std::string& text));

// QV_Initialize with `path`, bytes in the system's 8-bit code page as the operating system gives
// them, length-prefixed; never re-encoded.
void InitializeDevice(std::string_view path);

// QV_Initialize with the program `name` in the working directory `dir`. When the working
// directory could not be read, the device gets a zero-length path, so that no program of another
// folder is loaded, and standard error names the cause.
void InitializeDeviceInDirectory(const platform::CurrentDirectory& dir, std::string_view name);

}  // namespace device
