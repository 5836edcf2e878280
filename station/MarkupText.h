// Text for XML and HTML, in element content and in quoted attributes alike.
#pragma once

#include <string>
#include <string_view>

namespace station {

// `text` with & < > " ' and tab, line feed and carriage return as character references (an
// attribute would turn the last three into blanks), and every byte that is not part of valid
// UTF-8 or is a control character XML 1.0 forbids replaced by U+FFFD, so that any serial, name
// or version text gives a well-formed document.
std::string EscapeMarkup(std::string_view text);

// True when `text` is valid UTF-8 without control characters: a name a person typed.
bool IsPrintableText(std::string_view text);

}  // namespace station
