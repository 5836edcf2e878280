/*
 * Spells out the server's paths and queries for the pages. Text values pass through
 * PercentEncoded, while numbers go in as they are. The results are plain URLs, not yet escaped for
 * HTML; Link does that when it writes the attribute.
 */
#include "lineview/PageLinks.h"

namespace lineview {

std::string ServerLinks::Overview() const { return "/"; }
std::string ServerLinks::Stylesheet() const { return "/style.css"; }
std::string ServerLinks::Units() const { return "/units"; }
// The serial "A 1" with page 2 gives /units?after=A%201&page=2.
std::string ServerLinks::UnitsAfter(const std::string& after, std::size_t page) const {
  return "/units?after=" + PercentEncoded(after) + "&page=" + std::to_string(page);
}
std::string ServerLinks::Unit(const std::string& serial) const {
  return "/unit?serial=" + PercentEncoded(serial);
}
std::string ServerLinks::Point(const PointRef& key) const {
  return "/point?plan=" + PercentEncoded(key.plan) + "&step=" + std::to_string(key.step) +
         "&point=" + std::to_string(key.point);
}
std::string ServerLinks::Report(store::RunId run) const { return "/run?id=" + std::to_string(run); }
std::string ServerLinks::Calibrations() const { return "/calibrations"; }

std::string PercentEncoded(std::string_view text) {
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // A plain char may be signed, and a byte above 127 would then give a negative index into Hex.
    // As an unsigned byte, each byte of a UTF-8 character is encoded by itself: é becomes %C3%A9.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += Hex[byte >> 4];
      encoded += Hex[byte & 0xF];
    }
  }
  return encoded;
}

}  // namespace lineview
