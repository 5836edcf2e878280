// The results store's tables, version by version. A store records its version in meta; preparing
// it brings an older store forward one migration at a time and refuses a newer one. A new store is
// made by the same path: version 1, then every migration, so that the path an older store takes
// is the one every new store has taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/SqlConnection.h"

namespace store {

// The version this program writes and reads. 1: runs, their steps, points, spectra and ends.
// 2: calibrator checks, and the checks and correction curves a run used. 3: a refused check's
// reason and no offset for it; the reports' quantity names. 4: each plan's text once, the
// spectra packed (store/LevelPacking.h), each station's points' sums per day (store/DaySums.h),
// the indexes of the list's order and of the failed steps and points. 5: a tone's spectrum kept as
// the recording it is computed from (store/StoredSpectrum.h), the yields' tallies
// (store/YieldTallies.h) and the runs a closed day held that had not ended.
inline constexpr std::int64_t CurrentSchemaVersion = 6;

enum class SchemaChange {
  CreateOrMigrate,  // the store's owner: an empty store is created, an older one migrated
  None,             // a station or a query: the store must hold the current version
};

// The versions before and after PrepareSchema; `before` is 0 for a store it created.
struct SchemaVersions {
  std::int64_t before = 0;
  std::int64_t after = 0;
};

// Makes the store ready for this program, or refuses it: creates it when empty and migrates an
// older version forward when `change` allows, refuses a newer version. `name` is the masked
// location for messages. Throws StoreFailure; a store that needs its owner says to run
// `quorva-measure store init`.
SchemaVersions PrepareSchema(SqlConnection& connection, const std::string& name,
                             SchemaChange change);

// Creates an empty store as the program of `version` made it (1 to CurrentSchemaVersion), inside
// a write transaction: the store an older station left, for the migrations' tests.
void CreateSchemaAtVersion(SqlConnection& connection, std::int64_t version);

// Every statement that makes a store of the current version, version 1's and then each
// migration's, with the engine's type names left as {id}, {real} and {bytes}.
std::vector<std::string> SchemaStatements();

// The version the store records.
std::int64_t StoredSchemaVersion(SqlConnection& connection);

}  // namespace store
