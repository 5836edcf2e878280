/*
 * Decides whether a text may be shown as it stands and, if not, says why. WhyNotTypedText decodes
 * one character at a time and returns the first objection it meets; IsHiddenCharacter tests a
 * single code against the same control and bidirectional ranges, so a change to a range reaches
 * both.
 */
#include "station/TypedText.h"

#include <algorithm>
#include <array>
#include <utility>

#include "station/Utf8.h"

namespace station {

namespace {

using CodeRange = std::pair<std::uint32_t, std::uint32_t>;

constexpr CodeRange C0Controls{0x00, 0x1F};
constexpr CodeRange C1Controls{0x7F, 0x9F};  // DEL too
constexpr CodeRange BidiEmbeddings{0x202A, 0x202E};
constexpr CodeRange BidiIsolates{0x2066, 0x2069};

// The blanks and the characters that show nothing: a text of only these reads as empty.
constexpr std::array<CodeRange, 10> Blanks = {{
    {0x20, 0x20},
    {0xA0, 0xA0},
    {0x1680, 0x1680},
    {0x2000, 0x200D},  // the spaces of typography and the zero-width ones
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x2060},
    {0x180E, 0x180E},
    {0x3000, 0x3000},
    {0xFEFF, 0xFEFF},
}};

bool In(const CodeRange& range, std::uint32_t code) {
  return code >= range.first && code <= range.second;
}

bool IsBidiControl(std::uint32_t code) {
  return In(BidiEmbeddings, code) || In(BidiIsolates, code);
}

}  // namespace

bool IsHiddenCharacter(std::uint32_t code) {
  return In(C0Controls, code) || In(C1Controls, code) || IsBidiControl(code);
}

std::optional<std::string> WhyNotTypedText(std::string_view text) {
  // Asked first, since an empty text would skip the loop and be reported as only blanks.
  if (text.empty()) return "an empty text";
  bool blanksOnly = true;
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<Utf8Character> c = DecodeUtf8(text, i);
    if (!c) return "the text is not UTF-8";
    if (In(C0Controls, c->code) || In(C1Controls, c->code))
      return "the text holds a control character";
    if (IsBidiControl(c->code)) return "the text holds a bidirectional override or isolate";
    // One character outside Blanks clears the flag for good, so " a " is accepted; the scan goes
    // on because a later character may still be refused.
    if (std::none_of(Blanks.begin(), Blanks.end(),
                     [&](const CodeRange& blank) { return In(blank, c->code); }))
      blanksOnly = false;
    i += c->length;
  }
  if (blanksOnly) return "the text is only blanks";
  return std::nullopt;
}

}  // namespace station
