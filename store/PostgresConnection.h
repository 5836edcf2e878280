// A PostgreSQL server as a results store's connection, through libpq. The connection string is a
// libpq URI; it is shown only masked.
#pragma once

#include <memory>

#include "store/SqlConnection.h"
#include "store/StoreLocation.h"

namespace store {

// Connects; throws StoreFailure with libpq's reason and the masked location.
std::unique_ptr<SqlConnection> ConnectPostgres(const StoreLocation& location);

}  // namespace store
