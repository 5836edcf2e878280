#include "platform/OnDemandLibrary.h"

#include <dlfcn.h>

#include <string>

namespace platform {

void* OnDemandLibrary::Function(const char* name) {
  const std::lock_guard<std::mutex> lock(opening_);
  if (!handle_) {
    // RTLD_LOCAL: the library's symbols stay out of the process's global scope, where they would
    // meet the stand-ins of the same names.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* reason = dlerror();
      throw LibraryMissing(std::string(user_) + " needs " + soname_ + " (the package " + package_ +
                           "), which cannot be loaded: " + (reason ? reason : "not found"));
    }
  }
  dlerror();
  void* function = dlsym(handle_, name);
  if (!function) {
    throw LibraryMissing(std::string(user_) + " needs the function " + name + " of " + soname_ +
                         ", which it does not have: the library is older than the one this "
                         "program was built with (the package " +
                         package_ + ")");
  }
  return function;
}

}  // namespace platform
