// Whether a scanned or typed serial names a unit: the rule every name a person types follows,
// a length a label holds, and the plan's pattern, so that the box's label scanned in place of the
// unit's is refused before anything is measured.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace stationwindow {

// Longer than any unit's label; it also bounds the regular expression's work on a serial.
inline constexpr std::size_t MostSerialBytes = 64;

class SerialRule {
 public:
  // `pattern`: an ECMAScript regular expression the whole serial must match, or none. Throws
  // std::regex_error for a pattern that is no regular expression (the plan's reader refuses
  // those first).
  explicit SerialRule(std::optional<std::string> pattern);

  // Why the serial is refused, for the operator to read; nothing when it names a unit.
  std::optional<std::string> WhyRefused(std::string_view serial) const;

  const std::optional<std::string>& Pattern() const { return pattern_; }

 private:
  std::optional<std::string> pattern_;
  std::optional<std::regex> compiled_;
};

}  // namespace stationwindow
