#include "store/OnDemandLibrary.h"

#include <dlfcn.h>

#include <string>

#include "store/StoreFailure.h"

namespace store {

void* OnDemandLibrary::Function(const char* name) {
  const std::lock_guard<std::mutex> lock(opening_);
  if (!handle_) {
    // RTLD_LOCAL: the library's symbols stay out of the process's global scope, where they would
    // meet the stand-ins of the same names.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* reason = dlerror();
      throw StoreFailure("the results store needs " + std::string(soname_) + " (the package " +
                         package_ +
                         "), which cannot be loaded: " + (reason ? reason : "not found"));
    }
  }
  dlerror();
  void* function = dlsym(handle_, name);
  if (!function) {
    throw StoreFailure("the results store needs the function " + std::string(name) + " of " +
                       soname_ +
                       ", which it does not have: the library is older than the one "
                       "this program was built with (the package " +
                       package_ + ")");
  }
  return function;
}

}  // namespace store
