// QUORVADLL.dll as Windows sees it: the export directory of the loaded DLL names exactly the seven
// operations, undecorated, each by name, and the DLL needs none of the compiler's runtime DLLs
// beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

// The system services' own LoadLibrary, not the macro of that name.
#undef LoadLibrary

#include "platform/System.h"

namespace {

class LoadedDll : public testing::Test {
 protected:
  void SetUp() override {
    module_ = static_cast<HMODULE>(
        const_cast<void*>(LoadLibrary(platform::LibraryFileName("QUORVADLL"))));
    ASSERT_NE(module_, nullptr) << "QUORVADLL.dll lies beside the tests";
  }

  const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(module_); }
  template <typename T>
  const T* At(DWORD relativeAddress) const {
    return reinterpret_cast<const T*>(Base() + relativeAddress);
  }
  const IMAGE_DATA_DIRECTORY& Directory(int entry) const {
    const auto* dos = At<IMAGE_DOS_HEADER>(0);
    const auto* headers = At<IMAGE_NT_HEADERS>(static_cast<DWORD>(dos->e_lfanew));
    return headers->OptionalHeader.DataDirectory[entry];
  }

  HMODULE module_ = nullptr;
};

TEST_F(LoadedDll, ExportsExactlyTheSevenOperationsByTheirPlainNames) {
  const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
  EXPECT_STREQ(At<char>(exports->Name), "QUORVADLL.dll");
  // Every function has a name: none is exported by ordinal alone.
  EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames);

  const DWORD* names = At<DWORD>(exports->AddressOfNames);
  const WORD* ordinals = At<WORD>(exports->AddressOfNameOrdinals);
  const DWORD* functions = At<DWORD>(exports->AddressOfFunctions);
  std::vector<std::string> exported;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    const char* name = At<char>(names[i]);
    exported.push_back(name);
    // The name leads to code in the DLL, not to a forward into another DLL.
    const DWORD function = functions[ordinals[i]];
    EXPECT_FALSE(function >= directory.VirtualAddress &&
                 function < directory.VirtualAddress + directory.Size)
        << name << " is forwarded";
    EXPECT_EQ(reinterpret_cast<const void*>(Base() + function),
              reinterpret_cast<const void*>(GetProcAddress(module_, name)))
        << name;
  }
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported,
            (std::vector<std::string>{"QV_Close", "QV_DLLVer", "QV_DSPFuncRx", "QV_DSPFuncTx",
                                      "QV_GetIntArray", "QV_Initialize", "QV_PutByteArray"}));
}

TEST_F(LoadedDll, ImportsOnlyWindowsOwnLibraries) {
  const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  std::vector<std::string> imported;
  for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress); entry->Name != 0;
       ++entry) {
    std::string name = At<char>(entry->Name);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    imported.push_back(name);
  }
  EXPECT_NE(std::find(imported.begin(), imported.end(), "kernel32.dll"), imported.end());
  // libstdc++-6.dll, libgcc_s_seh-1.dll and libwinpthread-1.dll are linked in instead.
  for (const std::string& name : imported) EXPECT_NE(name.rfind("lib", 0), 0u) << name;
}

}  // namespace
