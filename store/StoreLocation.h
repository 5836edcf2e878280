// Where a results store lies, and how it is named in messages. A location is PostgreSQL when it
// starts with the scheme postgresql:// or postgres:// (in any case), or when it is libpq's
// key=value form: its first word, up to an '=', is one of libpq's connection keywords (host=...,
// dbname=..., password=..., ...). Anything else is an SQLite database file. A PostgreSQL location
// is read by libpq's own parser and shown rebuilt from the parts it read, every secret (the
// password, the SSL key's password) replaced by MaskedPassword; one libpq cannot read is shown
// as its scheme alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

enum class Engine { Sqlite, Postgres };

// The file in the working directory when no location is given.
inline constexpr const char* DefaultStoreFile = "quorva-results.sqlite";

inline constexpr const char* MaskedPassword = "****";

struct StoreLocation {
  Engine engine = Engine::Sqlite;
  // An SQLite file's path as given; empty for PostgreSQL, whose location is in `parameters`.
  std::string file;
  // libpq's keywords with their values, decoded, in libpq's order.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string masked;  // for messages: no secret in it
};

// Throws StoreFailure, naming the location masked, for a PostgreSQL location libpq cannot read.
StoreLocation ParseStoreLocation(const std::string& text);

// The value of one of a PostgreSQL location's keywords, if it has it.
std::optional<std::string> Parameter(const StoreLocation& location, std::string_view keyword);

}  // namespace store
