// The files of a results store that no output may take the place of.
#pragma once

#include <string>
#include <vector>

#include "measure/FileChecks.h"

namespace measure {

// For an SQLite store at `location`: the database and the -wal, -shm and -journal files SQLite
// makes beside it, whether there yet or not. None for a PostgreSQL server's.
std::vector<NamedFile> StoreFiles(const std::string& location);

}  // namespace measure
