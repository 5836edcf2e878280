// A PostgreSQL server as a results store's connection, through libpq, given the parts of its
// location (never its text, which libpq would quote in its messages). Every wait is bounded: the
// connection by connect_timeout (DefaultConnectTimeout unless the location sets it), each
// statement by the server's statement_timeout (DefaultStatementTimeout unless the location's
// options set it) and, for a server that does not answer at all, by that and AnswerGrace on this
// side. Each ends within a step of the interruption, a statement by a cancel request to the
// server.
#pragma once

#include <chrono>
#include <memory>

#include "store/Interruption.h"
#include "store/SqlConnection.h"
#include "store/StoreLocation.h"

namespace store {

inline constexpr std::chrono::seconds DefaultConnectTimeout{10};
inline constexpr std::chrono::milliseconds DefaultStatementTimeout{30000};
inline constexpr std::chrono::seconds AnswerGrace{5};

// Connects; Read makes every transaction read-only. Throws StoreFailure with libpq's reason and
// the masked location.
std::unique_ptr<SqlConnection> ConnectPostgres(const StoreLocation& location,
                                               ConnectionMode mode = ConnectionMode::Write,
                                               InterruptionCheck interrupted = {});

}  // namespace store
