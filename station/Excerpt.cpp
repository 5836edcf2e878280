/*
 * Copies a text character by character, spelling out as hex what should not be shown, and stops
 * early once the character budget is spent.
 */
#include "station/Excerpt.h"

#include <array>
#include <optional>

#include "station/TypedText.h"
#include "station/Utf8.h"

namespace station {

namespace {

constexpr std::string_view Ellipsis = "...";

void AppendEscaped(std::string& out, std::string_view bytes) {
  constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  for (char byte : bytes) {
    // Where char is signed, a byte such as 0xE2 would be negative and index outside Hex; as
    // unsigned it gives \xE2.
    const auto b = static_cast<unsigned char>(byte);
    out += "\\x";
    out += Hex[b >> 4];
    out += Hex[b & 0x0F];
  }
}

}  // namespace

std::string Excerpt(std::string_view text) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    // Tested before decoding, so a text of exactly 64 characters ends without the dots; a 65th
    // brings them.
    if (characters == ExcerptCharacters) return out + std::string(Ellipsis);
    const std::optional<Utf8Character> c = DecodeUtf8(text, i);
    if (!c) {
      // An undecodable byte counts as one character.
      AppendEscaped(out, text.substr(i, 1));
      ++i;
      continue;
    }
    const std::string_view bytes = text.substr(i, c->length);
    if (IsHiddenCharacter(c->code)) {
      AppendEscaped(out, bytes);
    } else {
      out += bytes;
    }
    i += c->length;
  }
  return out;
}

}  // namespace station
