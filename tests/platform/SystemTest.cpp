// The system services: pauses, files, the working directory, the command line, libraries and
// the code page, on Windows as elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// The system services' own LoadLibrary, not the macro of that name.
#undef LoadLibrary
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/System.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualClock.h"

namespace {

using platform::CurrentDirectory;
using platform::EndSleeps;
using platform::FromSystemCodePage;
using platform::LibraryFileName;
using platform::ReadCurrentDir;
using platform::SetCommandLine;
using platform::ToSystemCodePage;

#if !defined(_WIN32)
// Switches the character set of the C library's locale for one test; fails when the set-up has
// not installed the locale.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : before_(std::setlocale(LC_CTYPE, nullptr)) {
    installed_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_CTYPE, before_.c_str()); }
  bool Installed() const { return installed_; }

 private:
  std::string before_;
  bool installed_ = false;
};
#endif

}  // namespace

TEST(Sleep, TheVirtualClockRecordsEachPauseAndReturnsAtOnce) {
  VirtualClock clock;
  Sleep(50);
  Sleep(1000);
  EXPECT_EQ(clock.Pauses(), (std::vector<int>{50, 1000}));
  EXPECT_EQ(clock.Elapsed(), 1050);
}

// In a child process of its own: once ended, pauses stay ended for the rest of the process.
TEST(Sleep, EndSleepsFromAnotherThreadEndsALongPauseAndEveryLaterOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        constexpr int PauseMs = 60000;
        constexpr auto Bound = std::chrono::seconds(30);
        const auto start = std::chrono::steady_clock::now();
        std::thread ender([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          EndSleeps();
        });
        Sleep(PauseMs);
        ender.join();
        Sleep(PauseMs);
        std::exit(std::chrono::steady_clock::now() - start < Bound ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(FileExists, RegularFilesAndLinksToThemCountDirectoriesAndSpecialFilesDoNot) {
  TempFolder folder("quorva_system");
  const std::filesystem::path& root = folder.Root();
  std::ofstream(root / "prog.OUT") << "x";
  std::filesystem::create_directory(root / "folder.OUT");
  struct Case {
    std::string path;
    bool exists;
  };
  std::vector<Case> cases = {{(root / "prog.OUT").string(), true},
                             {(root / "folder.OUT").string(), false},
                             {(root / "missing.OUT").string(), false},
                             {"", false}};
#if defined(_WIN32)
  // A device name is the device in any folder and with any extension, and its attributes look
  // like a file's. (Links need a privilege on Windows and are not made here.)
  cases.insert(cases.end(), {{"NUL", false},
                             {"CON", false},
                             {(root / "NUL").string(), false},
                             {(root / "nul.OUT").string(), false},
                             {"\\\\.\\NUL", false}});
#else
  std::filesystem::create_symlink(root / "prog.OUT", root / "link.OUT");
  std::filesystem::create_directory_symlink(root / "folder.OUT", root / "dirlink.OUT");
  std::filesystem::create_symlink(root / "gone", root / "dangling.OUT");
  ASSERT_EQ(mkfifo((root / "fifo.OUT").c_str(), 0600), 0);
  cases.insert(cases.end(), {{(root / "link.OUT").string(), true},
                             {(root / "dirlink.OUT").string(), false},
                             {(root / "dangling.OUT").string(), false},
                             {(root / "fifo.OUT").string(), false},
                             {"/dev/zero", false}});
#endif
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST(ReadCurrentDir, IsTheWorkingDirectoryWithoutTrailingSeparatorExceptAtTheRoot) {
  TempFolder folder("quorva_system");
  std::filesystem::current_path(folder.Root());
  EXPECT_EQ(ReadCurrentDir().path, std::filesystem::current_path().string());
  EXPECT_NE(ReadCurrentDir().path.back(), PathDelimiter);
  // "/", or on Windows the drive's root such as "C:\".
  const std::filesystem::path root = folder.Root().root_path();
  std::filesystem::current_path(root);
  EXPECT_EQ(ReadCurrentDir().path, root.string());
  EXPECT_EQ(ReadCurrentDir().path.back(), PathDelimiter);
  EXPECT_TRUE(ReadCurrentDir().failure.empty());
}

TEST(ReadCurrentDir, GivesTheOperatingSystemsBytesWhateverTheyEncode) {
  TempFolder folder("quorva_system");
  struct NameCase {
    std::filesystem::path name;
    std::string bytes;  // how the system gives it
  };
#if defined(_WIN32)
  // The file system names in UTF-16 and gives the working directory in the bytes of the ANSI
  // code page; a name holds no line break, and a working directory is shorter than MAX_PATH.
  const NameCase cases[] = {{u8"caf\u00e9", ToSystemCodePage("caf\xc3\xa9")},
                            {std::string(60, 'd'), std::string(60, 'd')}};
#else
  // Names are bytes, in any encoding or none.
  const NameCase cases[] = {{"caf\xe9", "caf\xe9"},
                            {"line\nbreak", "line\nbreak"},
                            {std::string(200, 'd'), std::string(200, 'd')}};
#endif
  // The temporary folder's own path is plain ASCII here, the same in every code page.
  const std::string root = folder.Root().string();
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::filesystem::path dir = folder.Root() / c.name / c.name;
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    EXPECT_EQ(ReadCurrentDir().path, root + PathDelimiter + c.bytes + PathDelimiter + c.bytes);
  }
}

#if !defined(_WIN32)
// Windows does not let a process's working directory be removed.
TEST(ReadCurrentDir, NamesTheCauseWhenTheFolderIsGone) {
  TempFolder folder("quorva_system");
  const std::filesystem::path gone = folder.Root() / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  const CurrentDirectory dir = ReadCurrentDir();
  EXPECT_EQ(dir.path, "");
  EXPECT_NE(dir.failure, "");
}
#endif

TEST(CommandLine, HandsOutTheArgumentsAsReceived) {
  const char* const argv[] = {"prog", "/tmp/caf\xe9.OUT", "[CLOSE]"};
  SetCommandLine(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(0), "prog");
  EXPECT_EQ(ParamStr(1), "/tmp/caf\xe9.OUT");
  EXPECT_EQ(ParamStr(2), "[CLOSE]");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
  SetCommandLine(0, argv);
  EXPECT_EQ(ParamCount(), -1);
}

TEST(LoadLibrary, FindsALibraryByItsPlatformNameAndReportsAMissingOne) {
  const struct {
    const char* deviceLibrary;
    const char* missing;
    const char* systemLibrary;
    char delimiter;
#if defined(_WIN32)
  } platform{"QUORVADLL.dll", "does-not-exist.dll", "kernel32.dll", '\\'};
#else
  } platform{"libQUORVADLL.so", "libdoes-not-exist.so", "libc.so.6", '/'};
#endif
  EXPECT_EQ(LibraryFileName("QUORVADLL"), platform.deviceLibrary);
  EXPECT_EQ(LoadLibrary(platform.missing), nullptr);
  EXPECT_NE(LoadLibrary(platform.systemLibrary), nullptr);
  EXPECT_EQ(PathDelimiter, platform.delimiter);
}

// The system's 8-bit code page is a Western European one for these tests: elsewhere the locale
// de_DE.ISO-8859-1 (Latin-1) is switched on; on Windows the ANSI code page belongs to the
// system, which must be Windows-1252, as a Western installation or Wine in a Western or the C
// locale has it.
class WesternCodePage : public testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    ASSERT_EQ(GetACP(), 1252u) << "run where the ANSI code page is Windows-1252";
#else
    ASSERT_TRUE(latin1_.Installed()) << "the set-up installs the locale de_DE.ISO-8859-1";
#endif
  }

#if !defined(_WIN32)
  LocaleScope latin1_{"de_DE.ISO-8859-1"};
#endif
};

TEST_F(WesternCodePage, ConvertsToAndFromIt) {
  EXPECT_EQ(ToSystemCodePage("Mess-Ger\xc3\xa4t"), "Mess-Ger\xe4t");
  EXPECT_EQ(FromSystemCodePage("Mess-Ger\xe4t"), "Mess-Ger\xc3\xa4t");
  // Neither has Greek letters, and none is swapped for a look-alike (A for A with a macron).
  EXPECT_EQ(ToSystemCodePage("\xce\xb1 \xc4\x80"), "? ?");
#if defined(_WIN32)
  // Windows-1252 has the euro sign where Latin-1 has a control character.
  EXPECT_EQ(ToSystemCodePage("5 \xe2\x82\xac"), "5 \x80");
#else
  EXPECT_EQ(ToSystemCodePage("5 \xe2\x82\xac"), "5 ?");
#endif
}

#if !defined(_WIN32)
TEST(CodePage, AnAsciiLocaleStandsForUtf8) {
  const LocaleScope plain("C");
  ASSERT_TRUE(plain.Installed());
  EXPECT_EQ(ToSystemCodePage("Mess-Ger\xc3\xa4t"), "Mess-Ger\xc3\xa4t");
  EXPECT_EQ(FromSystemCodePage("Mess-Ger\xc3\xa4t"), "Mess-Ger\xc3\xa4t");
}
#endif
