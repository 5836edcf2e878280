/*
 * Splits a store location into its engine, the text to connect with and a masked text fit for
 * messages. ParseStoreLocation collects each password it masks, as written in the URI;
 * WithoutPassword later uses that list to mask the same passwords in other texts, such as an
 * engine's error message.
 */
#include "store/StoreLocation.h"

#include <array>
#include <cctype>
#include <optional>
#include <string_view>

namespace store {
namespace {

constexpr std::array<std::string_view, 2> PostgresSchemes = {"postgresql://", "postgres://"};
constexpr std::string_view PasswordParameter = "password=";

// The length of the scheme the text starts with, or nothing, in which case the caller leaves the
// location's default engine and masks nothing.
std::optional<std::size_t> SchemeLength(std::string_view text) {
  for (const std::string_view scheme : PostgresSchemes) {
    if (text.substr(0, scheme.size()) == scheme) return scheme.size();
  }
  return std::nullopt;
}

// The digit's value from 0 to 15 in either case, or -1 when the character is not a hexadecimal
// digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hexadecimal digits after it is kept as it stands. "p%40s" becomes "p@s",
    // since 4 * 16 + 0 is 64, the code of '@'.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty text is found at every position, so the loop below would keep inserting the mask
  // without end.
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

StoreLocation ParseStoreLocation(const std::string& text) {
  StoreLocation location;
  location.text = text;
  location.masked = text;
  const std::optional<std::size_t> schemeLength = SchemeLength(text);
  if (!schemeLength) return location;
  location.engine = Engine::Postgres;

  // postgresql://[user[:password]@][hosts][/dbname][?parameters]. As libpq reads it, the user
  // information ends at the first '@' before any '/'; a '?' may stand in the password.
  const std::size_t userEnd = text.find_first_of("@/", *schemeLength);
  std::string masked = text;
  // Where the hosts start, in the masked text.
  std::size_t hosts = *schemeLength;
  if (userEnd != std::string::npos && text[userEnd] == '@') {
    hosts = userEnd + 1;
    const std::size_t colon = text.find(':', *schemeLength);
    if (colon < userEnd) {
      location.passwords.push_back(text.substr(colon + 1, userEnd - colon - 1));
      masked.replace(colon + 1, userEnd - colon - 1, MaskedPassword);
      // Masking may have changed the length, so the hosts' start is counted again from the mask,
      // plus 1 for the '@'.
      hosts = colon + 1 + std::string_view(MaskedPassword).size() + 1;
    }
  }
  // A password may also come as a parameter: ...?password=secret&...
  const std::size_t query = masked.find('?', hosts);
  if (query != std::string::npos) {
    for (std::size_t start = query + 1; start < masked.size();) {
      std::size_t end = masked.find('&', start);
      if (end == std::string::npos) end = masked.size();
      if (std::string_view(masked).substr(start, PasswordParameter.size()) == PasswordParameter) {
        const std::size_t valueStart = start + PasswordParameter.size();
        location.passwords.push_back(masked.substr(valueStart, end - valueStart));
        masked.replace(valueStart, end - valueStart, MaskedPassword);
        // The value's end moves with the mask's length; without this the next parameter would be
        // looked for at the wrong place.
        end = valueStart + std::string_view(MaskedPassword).size();
      }
      start = end + 1;
    }
  }
  location.masked = masked;
  return location;
}

std::string WithoutPassword(const StoreLocation& location, std::string message) {
  for (const std::string& password : location.passwords) {
    ReplaceAll(message, password, MaskedPassword);
    // A message may quote the password decoded rather than as the URI spells it, so both forms are
    // masked.
    ReplaceAll(message, PercentDecoded(password), MaskedPassword);
  }
  return message;
}

}  // namespace store
