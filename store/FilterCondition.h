// A filter of runs as SQL conditions on the columns of `run r` and `run_end e`, every value a
// parameter: no text of a filter ever becomes SQL.
#pragma once

#include <string>
#include <vector>

#include "store/ResultsStore.h"
#include "store/SqlConnection.h"

namespace store {

struct Condition {
  std::string sql;
  std::vector<SqlValue> values;
};

// " WHERE ..." (empty when the filter admits every run), and its values in order.
Condition FilterCondition(const RunFilter& filter);

}  // namespace store
