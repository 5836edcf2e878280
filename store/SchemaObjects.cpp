#include "store/SchemaObjects.h"

#include <algorithm>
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

}  // namespace

const std::vector<SchemaObject>& ExpectedSchemaObjects() {
  static const std::vector<SchemaObject> expected = [] {
    std::vector<SchemaObject> made;
    for (const std::string& statement : SchemaStatements()) {
      const std::vector<SchemaObject> objects = MadeBy(statement);
      made.insert(made.end(), objects.begin(), objects.end());
    }
    return made;
  }();
  return expected;
}

void RefuseForeignObjects(SqlConnection& connection, const std::string& name) {
  const std::vector<SchemaObject>& expected = ExpectedSchemaObjects();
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
