// The trace's escaping of a path given to QV_Initialize, on any bytes: no fault, the line holds
// only visible ASCII after its fields, and unescaping it gives back the path's bytes exactly.
#include <array>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "simulator/CallTrace.h"

namespace {

constexpr std::size_t MaxPathBytes = 255;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes an escaped path stands for; a malformed escape fails the check.
std::vector<std::uint8_t> Unescape(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(static_cast<std::uint8_t>(text[i]));
      continue;
    }
    fuzz::Check(i + 1 < text.size(), "an escape is complete");
    if (text[i + 1] == '\\') {
      bytes.push_back('\\');
      ++i;
      continue;
    }
    fuzz::Check(text[i + 1] == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 &&
                    HexValue(text[i + 3]) >= 0,
                "an escape is \\\\ or \\x and two lowercase hex digits");
    bytes.push_back(static_cast<std::uint8_t>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3])));
    i += 3;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t length = size < MaxPathBytes ? size : MaxPathBytes;
  // As QV_Initialize gets it: a length byte, then the path's bytes.
  std::array<std::uint8_t, MaxPathBytes + 1> text{};
  text[0] = static_cast<std::uint8_t>(length);
  for (std::size_t i = 0; i < length; ++i) text[i + 1] = data[i];

  const std::string escaped = quorva_sim::EscapePathBytes({data, size});
  for (const char c : escaped)
    fuzz::Check(c >= 0x21 && c <= 0x7e, "only visible ASCII in an escaped path");
  fuzz::Check(Unescape(escaped) == std::vector<std::uint8_t>(data, data + size),
              "the escaped path stands for the path's bytes");

  const std::string line = quorva_sim::InitializeLine(text.data());
  const std::string fields = "QV_Initialize " + std::to_string(length) + " ";
  fuzz::Check(line.starts_with(fields), "the line starts with the call and the length");
  fuzz::Check(Unescape(std::string_view(line).substr(fields.size())) ==
                  std::vector<std::uint8_t>(data, data + length),
              "the line's path is the length byte's count of bytes");
  return 0;
}
