// What the programs hand to QV_Initialize from their working directory, byte for byte, as the
// operating system gives it, and where the device library is loaded from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// The system services' own LoadLibrary, not the macro of that name.
#undef LoadLibrary
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

#include "device/DeviceLibrary.h"
#include "platform/System.h"
#include "simulator/CallTrace.h"
#include "simulator/SimulatorControl.h"
#include "tests/support/TempFolder.h"

namespace {

// Written out here rather than taken from the system services, which these tests check.
#if defined(_WIN32)
constexpr const char* Separator = "\\";
#else
constexpr const char* Separator = "/";
#endif

std::string TraceLine(const std::string& bytes) {
  const std::vector<std::uint8_t> sent(bytes.begin(), bytes.end());
  return "QV_Initialize " + std::to_string(sent.size()) + " " + quorva_sim::EscapePathBytes(sent);
}

TEST(InitializeDeviceInDirectory, HandsOverTheWorkingDirectoryASeparatorAndTheName) {
  TempFolder folder("quorva_device");
  // The temporary folder's own path is plain ASCII here, the same in every code page.
  const std::string root = folder.Root().string();
  // A working directory of 250 bytes, under Windows' MAX_PATH, whose program path passes 255.
  ASSERT_LT(root.size(), 240u);
  const std::string longName(250 - root.size() - 1, 'd');
  const struct {
    const char* label;
    std::filesystem::path dir;
    std::string bytes;  // the working directory in the system's code page
  } cases[] = {
      {"plain", folder.Root() / "bench", root + Separator + "bench"},
      // Named in UTF-8; the system gives it in its code page (Windows-1252: 0xe4 for the a with
      // a diaeresis).
      {"non-ASCII", folder.Root() / u8"Ger\u00e4t",
       root + Separator + platform::ToSystemCodePage("Ger\xc3\xa4t")},
      {"cut at 255", folder.Root() / longName, root + Separator + longName},
      // A root keeps its separator, so the always-added one doubles it ("C:\\Calib102.OUT"),
      // which Windows reads as one.
      {"root", folder.Root().root_path(), folder.Root().root_path().string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::create_directories(c.dir);
    std::filesystem::current_path(c.dir);
    quorva_sim::ResetDevice(quorva_sim::Config{});
    device::InitializeDeviceInDirectory(platform::ReadCurrentDir(), "Calib102.OUT");
    const std::string sent = (c.bytes + Separator + "Calib102.OUT").substr(0, 255);
    EXPECT_EQ(quorva_sim::CallLog(), std::vector<std::string>{TraceLine(sent)});
  }
}

// The file a library was loaded from.
std::string LoadedFile(platform::ModuleHandle handle) {
#if defined(_WIN32)
  std::string path(MAX_PATH, '\0');
  const DWORD written = GetModuleFileNameA(static_cast<HMODULE>(const_cast<void*>(handle)),
                                           path.data(), static_cast<DWORD>(path.size()));
  path.resize(written);
  return path;
#else
  link_map* map = nullptr;
  if (dlinfo(const_cast<void*>(handle), RTLD_DI_LINKMAP, &map) != 0) return {};
  return map->l_name;
#endif
}

std::vector<std::string> failures;
void RecordFailure(const std::string& text) { failures.push_back(text); }

TEST(LoadDeviceLibrary, TakesTheLibraryBesideTheProgramWhereverItRuns) {
  TempFolder folder("quorva_device");
  std::filesystem::current_path(folder.Root());
  failures.clear();
  const platform::ModuleHandle handle = device::LoadDeviceLibrary(RecordFailure);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(LoadedFile(handle),
            platform::ProgramFolder() + Separator + platform::LibraryFileName("QUORVADLL"));
}

}  // namespace
