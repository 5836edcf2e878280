#include "station/MarkupText.h"

#include <cstdint>
#include <optional>

#include "station/Utf8.h"

namespace station {

namespace {

constexpr const char* Replacement = "\xEF\xBF\xBD";
// Below it, the C0 control characters.
constexpr unsigned char FirstPrintable = 0x20;

// The non-characters XML forbids, which are valid UTF-8.
constexpr std::uint32_t FirstXmlNonCharacter = 0xFFFE;
constexpr std::uint32_t LastXmlNonCharacter = 0xFFFF;

// The length of the character at `text[i]` that a markup text may hold, or 0.
std::size_t MarkupCharacterLength(std::string_view text, std::size_t i) {
  const std::optional<Utf8Character> c = DecodeUtf8(text, i);
  if (!c || (c->code >= FirstXmlNonCharacter && c->code <= LastXmlNonCharacter)) return 0;
  return c->length;
}

}  // namespace

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // As references, so that an attribute keeps them: a parser turns them into blanks there.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default: {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < FirstPrintable) {
          out += Replacement;
          break;
        }
        const std::size_t length = MarkupCharacterLength(text, i);
        if (length == 0) {
          out += Replacement;
          break;
        }
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
    }
    ++i;
  }
  return out;
}

bool IsPrintableText(std::string_view text) {
  constexpr unsigned char Delete = 0x7F;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < FirstPrintable || c == Delete) return false;
    const std::size_t length = MarkupCharacterLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace station
