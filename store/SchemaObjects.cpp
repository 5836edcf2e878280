#include "store/SchemaObjects.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "store/Schema.h"
#include "store/StoreFailure.h"

namespace store {
namespace {

// What one statement of the schema makes: CREATE TABLE name (...), CREATE [UNIQUE] INDEX name ON
// table (...).
std::vector<SchemaObject> MadeBy(const std::string& statement) {
  std::istringstream words(statement);
  std::string create, kind, name;
  words >> create >> kind;
  if (kind == "UNIQUE") words >> kind;
  if (create != "CREATE") return {};
  if (kind == "TABLE") {
    words >> name;
    return {{"table", name, ""}};
  }
  if (kind == "INDEX") {
    std::string on, table;
    words >> name >> on >> table;
    return {{"index", name, table}};
  }
  return {};
}

bool Same(const SchemaObject& a, const SchemaObject& b) {
  return a.kind == b.kind && a.name == b.name && a.table == b.table;
}

// The index a statement DROP INDEX name takes away, if it is one.
std::optional<std::string> IndexDroppedBy(const std::string& statement) {
  std::istringstream words(statement);
  std::string drop, kind, name;
  words >> drop >> kind >> name;
  if (drop != "DROP" || kind != "INDEX") return std::nullopt;
  return name;
}

// The objects the statements make, in their order; `keepDropped` keeps those a later version drops.
std::vector<SchemaObject> ObjectsMade(bool keepDropped) {
  std::vector<SchemaObject> made;
  for (const std::string& statement : SchemaStatements()) {
    const std::vector<SchemaObject> objects = MadeBy(statement);
    made.insert(made.end(), objects.begin(), objects.end());
    const std::optional<std::string> index = IndexDroppedBy(statement);
    if (index && !keepDropped) {
      std::erase_if(made, [&](const SchemaObject& object) {
        return object.kind == "index" && object.name == *index;
      });
    }
  }
  return made;
}

}  // namespace

const std::vector<SchemaObject>& ExpectedSchemaObjects() {
  static const std::vector<SchemaObject> expected = ObjectsMade(false);
  return expected;
}

void RefuseForeignObjects(SqlConnection& connection, const std::string& name) {
  // A store of an older version, not migrated yet, still holds what a later version drops.
  static const std::vector<SchemaObject> expected = ObjectsMade(true);
  for (const SchemaObject& object : connection.Objects()) {
    const bool known = std::any_of(expected.begin(), expected.end(),
                                   [&](const SchemaObject& e) { return Same(e, object); });
    if (known) continue;
    const bool vowel =
        std::string_view("aeiou").find(object.kind.front()) != std::string_view::npos;
    throw StoreFailure("the results store " + name + " holds " + (vowel ? "an " : "a ") +
                       object.kind + " \"" + object.name + "\"" +
                       (object.table.empty() ? "" : " on table \"" + object.table + "\"") +
                       " that this program does not make: it could change what is written or "
                       "read, so the store is refused until it is removed");
  }
}

}  // namespace store
