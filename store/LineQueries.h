// The queries of the line's statistics: the yields' tallies and the runs beside them, the failures
// and the points' sums that the filter admits, each adding up where the rows lie, all in one read
// transaction.
#pragma once

#include <string>

#include "store/LineTallies.h"
#include "store/SqlConnection.h"

namespace store {

// `name` is the store's masked location, for messages.
LineTallies QueryLineTallies(SqlConnection& connection, const std::string& name,
                             const RunFilter& filter);

}  // namespace store
