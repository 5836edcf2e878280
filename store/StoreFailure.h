// A results store that cannot be opened, read or written: a folder that is read-only, a full
// disk, a server that is down or refuses the login, a store newer than this program. what() names
// the store with its password masked and says why.
#pragma once

#include <stdexcept>

namespace store {

class StoreFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace store
