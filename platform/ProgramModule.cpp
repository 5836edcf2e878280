#include "platform/ProgramModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform {

void* ProgramModuleFunction(const std::string& fileName, const char* name) {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure)
    throw LibraryMissing("the program's folder, where " + fileName +
                         " lies, cannot be found: " + failure.message());
  const std::string path = (program.parent_path() / fileName).string();
  // RTLD_LOCAL: the module's symbols and those of the libraries it brings stay out of the
  // process's global scope, where they would meet the program's own.
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    throw LibraryMissing(path + " cannot be loaded: " + (reason ? reason : "not found"));
  }
  dlerror();
  void* const function = dlsym(handle, name);
  if (!function)
    throw LibraryMissing(path + " has no function " + name +
                         ": it is not the one built with this program");
  return function;
}

}  // namespace platform
