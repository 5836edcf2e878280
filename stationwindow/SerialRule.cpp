/*
 * Checks a serial in three steps and gives the first reason to refuse it; the pattern is compiled
 * once, when the rule is made.
 */
#include "stationwindow/SerialRule.h"

#include "station/Excerpt.h"
#include "station/TypedText.h"

namespace stationwindow {

SerialRule::SerialRule(std::optional<std::string> pattern) : pattern_(std::move(pattern)) {
  // Compiled from the member, because the parameter has been moved from.
  if (pattern_) compiled_.emplace(*pattern_, std::regex::ECMAScript);
}

std::optional<std::string> SerialRule::WhyRefused(std::string_view serial) const {
  // Comes first, so the regular expression never sees a longer serial.
  if (serial.size() > MostSerialBytes)
    return "the serial is longer than " + std::to_string(MostSerialBytes) + " bytes";
  if (const std::optional<std::string> why = station::WhyNotTypedText(serial))
    return "the serial " + *why;
  if (compiled_ && !std::regex_match(serial.begin(), serial.end(), *compiled_))
    return "the serial " + station::Excerpt(serial) + " does not match the plan's pattern " +
           *pattern_;
  return std::nullopt;
}

}  // namespace stationwindow
