#include "store/StoreLocation.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "store/StoreFailure.h"

namespace store {

std::optional<std::string> Parameter(const StoreLocation& location, std::string_view keyword) {
  for (const auto& [key, value] : location.parameters)
    if (key == keyword) return value;
  return std::nullopt;
}

namespace {

constexpr std::array<std::string_view, 2> PostgresSchemes = {"postgresql", "postgres"};
constexpr std::string_view SchemeEnd = "://";
// libpq marks the keywords whose value is a secret so in its table of options.
constexpr char SecretDisplay = '*';
constexpr std::string_view Hex = "0123456789ABCDEF";
constexpr int HexDigitBits = 4;
constexpr unsigned char LowHexDigit = 0x0f;

using Options = std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)>;

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The scheme as written in lower case, when the text is a PostgreSQL URI.
std::optional<std::string> PostgresScheme(std::string_view text) {
  const std::size_t end = text.find(SchemeEnd);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lower(text.substr(0, end));
  for (const std::string_view known : PostgresSchemes)
    if (scheme == known) return scheme;
  return std::nullopt;
}

// libpq's table of every keyword, none given: what the empty string parses to.
const PQconninfoOption* Keywords() {
  static const Options all = [] {
    char* error = nullptr;
    Options options(PQconninfoParse("", &error), PQconninfoFree);
    PQfreemem(error);
    return options;
  }();
  return all.get();
}

const PQconninfoOption* Keyword(std::string_view word) {
  for (const PQconninfoOption* option = Keywords(); option && option->keyword; ++option)
    if (word == option->keyword) return option;
  return nullptr;
}

bool IsSecret(std::string_view keyword) {
  const PQconninfoOption* option = Keyword(keyword);
  return option && option->dispchar && option->dispchar[0] == SecretDisplay;
}

// libpq's key=value form: the first word, before an '=' (spaces allowed around it), is a keyword.
bool IsKeyValueForm(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  const std::size_t wordStart = at;
  while (at < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
    ++at;
  const std::string word(text.substr(wordStart, at - wordStart));
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return !word.empty() && at < text.size() && text[at] == '=' && Keyword(word) != nullptr;
}

bool IsUnreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
         c == '~';
}

// Percent-encoded for a URI, but the characters in `kept`.
std::string Encoded(std::string_view text, std::string_view kept = {}) {
  std::string encoded;
  for (const char c : text) {
    if (IsUnreserved(c) || kept.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += Hex[byte >> HexDigitBits];
      encoded += Hex[byte & LowHexDigit];
    }
  }
  return encoded;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The hosts and ports as a URI's authority, when they can be written there: no socket folder,
// one port for each host or none.
std::optional<std::string> Authority(const StoreLocation& given) {
  const std::optional<std::string> host = Parameter(given, "host");
  if (!host) return Parameter(given, "port") ? std::nullopt : std::optional<std::string>("");
  const std::vector<std::string> hosts = Split(*host, ',');
  std::vector<std::string> ports;
  if (const std::optional<std::string> port = Parameter(given, "port")) ports = Split(*port, ',');
  if (!ports.empty() && ports.size() != hosts.size()) return std::nullopt;
  std::string authority;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const std::string& name = hosts[i];
    if (name.empty() || name.front() == '/' || name.front() == '@') return std::nullopt;
    if (i > 0) authority += ',';
    authority += name.find(':') == std::string::npos ? Encoded(name) : "[" + name + "]";
    if (!ports.empty()) authority += ":" + Encoded(ports[i]);
  }
  return authority;
}

std::string MaskedUri(const std::string& scheme, const StoreLocation& given) {
  std::string masked = scheme + std::string(SchemeEnd);
  const std::optional<std::string> user = Parameter(given, "user");
  const bool password = Parameter(given, "password").has_value();
  if (user || password) {
    masked += Encoded(user.value_or(""));
    if (password) masked += ":" + std::string(MaskedPassword);
    masked += "@";
  }
  const std::optional<std::string> authority = Authority(given);
  if (authority) masked += *authority;
  if (const std::optional<std::string> database = Parameter(given, "dbname"))
    masked += "/" + Encoded(*database);
  char separator = '?';
  for (const auto& [keyword, value] : given.parameters) {
    if (keyword == "user" || keyword == "password" || keyword == "dbname") continue;
    if (authority && (keyword == "host" || keyword == "port")) continue;
    masked += separator + keyword + "=" +
              (IsSecret(keyword) ? std::string(MaskedPassword) : Encoded(value, "/:,"));
    separator = '&';
  }
  return masked;
}

// A value as the key=value form reads it back: quoted when it is empty or holds a space, a quote
// or a backslash.
std::string Quoted(const std::string& value) {
  const bool plain = !value.empty() && std::none_of(value.begin(), value.end(), [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '\'' || c == '\\';
  });
  if (plain) return value;
  std::string quoted = "'";
  for (const char c : value) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::string MaskedKeyValues(const StoreLocation& given) {
  std::string masked;
  for (const auto& [keyword, value] : given.parameters) {
    if (!masked.empty()) masked += ' ';
    masked += keyword + "=" + (IsSecret(keyword) ? MaskedPassword : Quoted(value));
  }
  return masked;
}

// libpq takes a URI's user information up to its first '@' before any '/': a second '@', or one
// after a '/', is a user name or password written unencoded, which libpq would read in part as
// the host or the database, and a message would show.
bool UserInformationIsPlain(std::string_view uri, std::size_t authorityStart) {
  const std::size_t at = uri.find('@', authorityStart);
  if (at == std::string_view::npos) return true;
  return uri.find('@', at + 1) == std::string_view::npos &&
         uri.substr(authorityStart, at - authorityStart).find('/') == std::string_view::npos;
}

StoreLocation PostgresLocation(const std::string& text, const std::optional<std::string>& scheme) {
  StoreLocation location;
  location.engine = Engine::Postgres;
  // libpq reads the scheme in lower case only.
  const std::string readable = scheme ? *scheme + text.substr(scheme->size()) : text;
  char* error = nullptr;
  const Options options(PQconninfoParse(readable.c_str(), &error), PQconninfoFree);
  // libpq's reason quotes the part it could not read, which may be the password.
  PQfreemem(error);
  if (!options || (scheme && !UserInformationIsPlain(text, scheme->size() + SchemeEnd.size()))) {
    const std::string shown =
        scheme ? *scheme + std::string(SchemeEnd) + "..." : "given in key=value form";
    throw StoreFailure("the results store location " + shown +
                       " is not a PostgreSQL location that libpq can read (a '@', '/', '%' or "
                       "'?' in a user name or password is written percent-encoded: %40, %2F, "
                       "%25, %3F)");
  }
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
    if (option->val) location.parameters.emplace_back(option->keyword, option->val);
  location.masked = scheme ? MaskedUri(*scheme, location) : MaskedKeyValues(location);
  return location;
}

}  // namespace

StoreLocation ParseStoreLocation(const std::string& text) {
  if (const std::optional<std::string> scheme = PostgresScheme(text))
    return PostgresLocation(text, scheme);
  if (IsKeyValueForm(text)) return PostgresLocation(text, std::nullopt);
  StoreLocation location;
  location.file = text;
  location.masked = text;
  return location;
}

}  // namespace store
