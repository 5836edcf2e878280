// An SQLite database file as a results store's connection: WAL mode, so that readers never wait
// for a writer, and a busy timeout, so that two processes writing one station's file both succeed.
#pragma once

#include <memory>
#include <string>

#include "store/SqlConnection.h"

namespace store {

// Opens (create: or creates) the file; throws StoreFailure naming the file.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, bool create);

}  // namespace store
