// The objects a store may hold: the tables and indexes the schema's statements make, and nothing
// else. A trigger, view, rule, policy, function or table that another hand added could change,
// drop or delay what a run writes or what a check says, so a store holding one is refused.
#pragma once

#include <string>
#include <vector>

#include "store/SqlConnection.h"

namespace store {

// Every table and index the schema's statements make, at the current version, in their order: an
// index a later version drops is not among them. A store is refused for an object no version
// made.
const std::vector<SchemaObject>& ExpectedSchemaObjects();

// Throws StoreFailure naming the first foreign object; `name` is the masked location.
void RefuseForeignObjects(SqlConnection& connection, const std::string& name);

}  // namespace store
