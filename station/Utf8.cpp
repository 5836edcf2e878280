/*
 * Decodes a single UTF-8 character: the lead byte gives the length, each following byte adds six
 * bits, and the finished code is then checked against what that length may carry.
 */
#include "station/Utf8.h"

namespace station {

namespace {

constexpr std::uint32_t LastAscii = 0x7F;
constexpr std::uint32_t FirstSurrogate = 0xD800;
constexpr std::uint32_t LastSurrogate = 0xDFFF;
constexpr std::uint32_t LastCodePoint = 0x10FFFF;

}  // namespace

std::optional<Utf8Character> DecodeUtf8(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead <= LastAscii) return Utf8Character{lead, 1};
  std::size_t length = 0;
  // The smallest code that needs this many bytes: C0 80 decodes to 0, below 0x80, and is refused.
  std::uint32_t lowest = 0;
  std::uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, lowest = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, lowest = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, lowest = 0x10000, code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return std::nullopt;
    // The bytes E2 82 AC build up as 0x2, 0x82 and 0x20AC.
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  if (code < lowest || (code >= FirstSurrogate && code <= LastSurrogate) || code > LastCodePoint)
    return std::nullopt;
  return Utf8Character{code, length};
}

}  // namespace station
