// Where a results store lies: a libpq connection URI (postgresql://... or postgres://...) names a
// PostgreSQL server, anything else an SQLite database file. A location is shown only masked: its
// password never appears in a message.
#pragma once

#include <string>
#include <vector>

namespace store {

enum class Engine { Sqlite, Postgres };

// The file in the working directory when no location is given.
inline constexpr const char* DefaultStoreFile = "quorva-results.sqlite";

struct StoreLocation {
  Engine engine = Engine::Sqlite;
  std::string text;    // as given: a file path or a connection URI
  std::string masked;  // for messages: the password replaced by MaskedPassword
  // The URI's passwords as written (percent-encoded): in its user information or a parameter.
  std::vector<std::string> passwords;
};

inline constexpr const char* MaskedPassword = "****";

StoreLocation ParseStoreLocation(const std::string& text);

// A message with every occurrence of the location's password, as written and percent-decoded,
// replaced by MaskedPassword: libpq echoes parts of a malformed URI in its messages.
std::string WithoutPassword(const StoreLocation& location, std::string message);

}  // namespace store
