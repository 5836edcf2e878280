// An SQLite database file as a results store's connection: WAL mode, so that readers never wait
// for a writer, and a busy wait of BusyTimeout, so that two processes writing one station's file
// both succeed. The busy wait and any statement end early once the program is to end.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "store/Interruption.h"
#include "store/SqlConnection.h"

namespace store {

// How long a writer waits for another process's transaction on the same file before it fails: a
// step's transaction takes milliseconds, so this is only ever reached by a stuck writer.
inline constexpr std::chrono::seconds BusyTimeout{30};

// Opens the file (Create: or creates it). Write and Create take the write lock once and give it
// back, so that a store another process holds locked fails here, before anything is measured.
// Read opens it read-only; where its WAL index cannot be made beside it (a folder the user may
// not write) it is read as a file no one writes. A path that is a link to nothing, a loop of
// links, not a file, or not reachable fails with the reason. Throws StoreFailure naming the file.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, ConnectionMode mode,
                                          InterruptionCheck interrupted = {});

}  // namespace store
