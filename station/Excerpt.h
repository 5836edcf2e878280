// A text as a message quotes it: at most ExcerptCharacters characters and then "...", and every
// byte that is not valid UTF-8, every control and every bidirectional override or isolate as
// \xHH, so that no message carries raw bytes to a terminal or a log, nor a megabyte key whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace station {

inline constexpr std::size_t ExcerptCharacters = 64;

std::string Excerpt(std::string_view text);

}  // namespace station
