// The queries of the line's statistics: the yields' tallies and the runs beside them, the failures
// and the points' sums that the filter admits, each adding up where the rows lie, all in one read
// transaction.
#pragma once

#include <string>

#include "store/LineTallies.h"
#include "store/PageQueries.h"
#include "store/SqlConnection.h"

namespace store {

// `name` is the store's masked location, for messages.
LineTallies QueryLineTallies(SqlConnection& connection, const std::string& name,
                             const RunFilter& filter);

// The sums of one point alone, at every station and of every run, for the point's own page: the
// tallies' points but no yields or failures.
LineTallies QueryPointTallies(SqlConnection& connection, const std::string& name,
                              const MeasuredPoint& point);

}  // namespace store
