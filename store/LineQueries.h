// The queries of the line's statistics: the runs, the failures and the points' sums that the
// filter admits, each in one statement that adds up where the rows lie.
#pragma once

#include <string>

#include "store/LineTallies.h"
#include "store/SqlConnection.h"

namespace store {

// `name` is the store's masked location, for messages.
LineTallies QueryLineTallies(SqlConnection& connection, const std::string& name,
                             const RunFilter& filter);

}  // namespace store
