/*
 * Builds report file names from a unit's serial and the run's start, escaping the serial byte by
 * byte and adding a number while a name is taken.
 */
#include "stationwindow/ReportNames.h"

#include <array>

namespace stationwindow {

namespace {

constexpr std::array<char, 16> HexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
constexpr int NibbleBits = 4;
constexpr unsigned NibbleMask = 0xF;

// Plain ASCII ranges, independent of the locale. '%' is not kept, so an escape cannot be confused
// with typed text, and neither is '_', which separates the parts of the name.
bool KeptAsItIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::string SerialInFileName(const std::string& serial) {
  std::string name;
  for (const char c : serial) {
    // char may be signed; without the cast a byte above 0x7F could give a negative index below.
    const auto byte = static_cast<unsigned char>(c);
    if (KeptAsItIs(byte)) {
      name += c;
    } else {
      name += '%';
      // High half first: '/' is 0x2F and becomes %2F.
      name += HexDigits[byte >> NibbleBits];
      name += HexDigits[byte & NibbleMask];
    }
  }
  return name;
}

std::filesystem::path ReportPath(const std::filesystem::path& folder, const std::string& serial,
                                 const std::string& startUtc, const std::string& extension,
                                 const std::function<bool(const std::filesystem::path&)>& taken) {
  std::string start;
  // Windows does not allow colons in file names.
  for (const char c : startUtc)
    if (c != ':') start += c;
  const std::string stem = SerialInFileName(serial) + "_" + start;
  std::filesystem::path path = folder / (stem + "." + extension);
  for (int n = 2; taken(path); ++n)
    path = folder / (stem + "_" + std::to_string(n) + "." + extension);
  return path;
}

}  // namespace stationwindow
