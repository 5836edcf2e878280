// The results store's tables, version by version. A store records its version in meta; opening
// brings an older store forward one migration at a time and refuses a newer one. A new store is
// made by the same path: version 1, then every migration, so that the path an older store takes
// is the one every new store has taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/SqlConnection.h"

namespace store {

// The version this program writes and reads. 1: runs, their steps, points, spectra and ends.
// 2: calibrator checks, and the checks and correction curves a run used.
inline constexpr std::int64_t CurrentSchemaVersion = 2;

// Makes the store ready for this program: creates it when empty (if create), migrates an older
// version forward, refuses a newer one. `name` is the masked location for messages. Throws
// StoreFailure.
void PrepareSchema(SqlConnection& connection, const std::string& name, bool create);

// Every statement that makes a store of the current version, version 1's and then each
// migration's, with the engine's type names left as {id}, {real} and {bytes}.
std::vector<std::string> SchemaStatements();

// The version the store records.
std::int64_t StoredSchemaVersion(SqlConnection& connection);

}  // namespace store
