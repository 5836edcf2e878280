// The one rule for a text a person types or a plan names (a serial, an operator, a station, a
// plan's or step's name), which every report, terminal and table shows as it is: valid UTF-8;
// no C0 or C1 control (U+0000 to U+001F, U+007F to U+009F); no bidirectional override or
// isolate (U+202A to U+202E, U+2066 to U+2069), which would make a terminal or page show the
// text in another order than it is kept; and not empty or blanks only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace station {

// Why `text` is no such text ("holds a control character", ...), or nothing when it is one.
std::optional<std::string> WhyNotTypedText(std::string_view text);

// Whether the character is a control or a bidirectional override or isolate: one a message
// must not show as it is either.
bool IsHiddenCharacter(std::uint32_t code);

}  // namespace station
