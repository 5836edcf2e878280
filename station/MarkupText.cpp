/*
 * Escapes or checks text by walking its bytes from left to right. Both public functions deal with
 * control characters first and then ask Utf8Length for the sequence at the current byte, stepping
 * over it whole. A length of 0 makes EscapeMarkup replace that byte and IsPrintableText refuse the
 * text.
 */
#include "station/MarkupText.h"

#include <cstdint>

namespace station {

namespace {

constexpr const char* Replacement = "\xEF\xBF\xBD";
// Below it, the C0 control characters.
constexpr unsigned char FirstPrintable = 0x20;

// The length of the valid UTF-8 sequence at `text[i]`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  // Plain char may be signed, and a negative value would spoil the comparisons below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  // The lead byte's high bits give the length. `lowest` is the smallest code point that needs that
  // length, used below to refuse overlong forms.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, lowest = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, lowest = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, lowest = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the text's end is refused before its missing bytes are read.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Bytes E2 82 AC run from 0x2 through 0x82 to 0x20AC. C0 80 gives 0, which is below 0x80 and
    // so overlong.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates, code points beyond Unicode and the non-characters XML forbids.
  if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || code == 0xFFFE ||
      code == 0xFFFF)
    return 0;
  return length;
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
        const std::size_t length = Utf8Length(text, i);
        // Only one byte is replaced and the scan resumes at the next, so a text ending in E2 82
        // gets two replacements.
        if (length == 0) {
          out += Replacement;
          break;
        }
        out.append(text.substr(i, length));
        // The whole sequence has been copied, so `continue` skips the single step after the
        // switch.
        i += length;
        continue;
      }
    }
    ++i;
  }
  return out;
}

// Empty text passes. Delete is refused here although EscapeMarkup lets it through.
bool IsPrintableText(std::string_view text) {
  constexpr unsigned char Delete = 0x7F;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < FirstPrintable || c == Delete) return false;
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace station
