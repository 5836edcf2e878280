/*
 * Finds the folder by asking the system which loaded module contains the address of LibraryFolder
 * itself, so the host program's own location does not matter.
 */
#include "soundcard/LibraryFolder.h"

#include <filesystem>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quorva_soundcard {

std::string LibraryFolder() {
#ifdef _WIN32
  HMODULE module = nullptr;
  // The reference count is left unchanged, so the handle needs no FreeLibrary.
  if (GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&LibraryFolder), &module) == 0) {
    return {};
  }
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut off.
  if (length == 0 || length == MAX_PATH) return {};
  return std::filesystem::path(std::string(path, length)).parent_path().string();
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  // The loader may report a relative path, which is resolved against the current directory.
  return std::filesystem::absolute(info.dli_fname).parent_path().string();
#endif
}

}  // namespace quorva_soundcard
