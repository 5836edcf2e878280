// Tables of cases print as their names in test output, not as their bytes.
#pragma once

#include <ostream>

namespace case_names {

template <class Case>
requires requires(const Case& c) { *static_cast<std::ostream*>(nullptr) << c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace case_names
