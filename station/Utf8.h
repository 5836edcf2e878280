// One character of a UTF-8 text, decoded strictly: overlong forms, surrogates and code points
// beyond Unicode are no characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace station {

struct Utf8Character {
  std::uint32_t code = 0;
  std::size_t length = 0;  // its bytes, 1 to 4
};

// The character starting at byte `at` of `text`; nothing when the bytes there are not one.
std::optional<Utf8Character> DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace station
