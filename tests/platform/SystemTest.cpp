// The system services: pauses, files, the working directory, the command line, libraries and
// the code page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/System.h"
#include "tests/support/VirtualClock.h"

namespace {

// A fresh folder for one test, removed at its end; the working directory is put back too.
class TempFolder {
 public:
  TempFolder() : before_(std::filesystem::current_path()) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("quorva_system_") + test->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    std::filesystem::current_path(before_);
    std::filesystem::remove_all(root_);
  }
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path before_;
  std::filesystem::path root_;
};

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

}  // namespace

TEST(Sleep, TheVirtualClockRecordsEachPauseAndReturnsAtOnce) {
  VirtualClock clock;
  Sleep(50);
  Sleep(1000);
  EXPECT_EQ(clock.Pauses(), (std::vector<int>{50, 1000}));
  EXPECT_EQ(clock.Elapsed(), 1050);
}

TEST(FileExists, RegularFilesAndLinksToThemCountDirectoriesAndSpecialFilesDoNot) {
  TempFolder folder;
  const std::filesystem::path& root = folder.Root();
  std::ofstream(root / "prog.OUT") << "x";
  std::filesystem::create_symlink(root / "prog.OUT", root / "link.OUT");
  std::filesystem::create_directory(root / "folder.OUT");
  std::filesystem::create_directory_symlink(root / "folder.OUT", root / "dirlink.OUT");
  std::filesystem::create_symlink(root / "gone", root / "dangling.OUT");
  ASSERT_EQ(mkfifo((root / "fifo.OUT").c_str(), 0600), 0);
  const struct {
    std::string path;
    bool exists;
  } cases[] = {{(root / "prog.OUT").string(), true},
               {(root / "link.OUT").string(), true},
               {(root / "folder.OUT").string(), false},
               {(root / "dirlink.OUT").string(), false},
               {(root / "dangling.OUT").string(), false},
               {(root / "missing.OUT").string(), false},
               {(root / "fifo.OUT").string(), false},
               {"/dev/zero", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST(GetCurrentDir, IsTheWorkingDirectoryWithoutTrailingSeparatorExceptAtTheRoot) {
  TempFolder folder;
  std::filesystem::current_path(folder.Root());
  EXPECT_EQ(GetCurrentDir(), std::filesystem::current_path().string());
  std::filesystem::current_path("/");
  EXPECT_EQ(GetCurrentDir(), "/");
  EXPECT_TRUE(ReadCurrentDir().failure.empty());
}

TEST(GetCurrentDir, GivesTheOperatingSystemsBytesWhateverTheyEncode) {
  TempFolder folder;
  const std::string names[] = {"caf\xe9", "line\nbreak", std::string(200, 'd')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::filesystem::path dir = folder.Root() / name / name;
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    EXPECT_EQ(GetCurrentDir(), dir.string());
  }
}

TEST(GetCurrentDir, NamesTheCauseWhenTheFolderIsGone) {
  TempFolder folder;
  const std::filesystem::path gone = folder.Root() / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  const CurrentDirectory dir = ReadCurrentDir();
  EXPECT_EQ(dir.path, "");
  EXPECT_NE(dir.failure, "");
  EXPECT_EQ(GetCurrentDir(), "");
}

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
  EXPECT_EQ(LibraryFileName("QUORVADLL"), "libQUORVADLL.so");
  EXPECT_EQ(LoadLibrary("libdoes-not-exist.so"), nullptr);
  EXPECT_NE(LoadLibrary("libc.so.6"), nullptr);
  EXPECT_EQ(PathDelimiter, '/');
}

TEST(CodePage, ConvertsToAndFromTheLocalesCharacterSet) {
  const LocaleScope latin1("de_DE.ISO-8859-1");
  ASSERT_TRUE(latin1.Installed()) << "the set-up installs the locale de_DE.ISO-8859-1";
  EXPECT_EQ(ToSystemCodePage("Mess-Ger\xc3\xa4t"), "Mess-Ger\xe4t");
  EXPECT_EQ(FromSystemCodePage("Mess-Ger\xe4t"), "Mess-Ger\xc3\xa4t");
  // The euro sign is not in Latin-1.
  EXPECT_EQ(ToSystemCodePage("5 \xe2\x82\xac"), "5 ?");
}

TEST(CodePage, AnAsciiLocaleStandsForUtf8) {
  const LocaleScope plain("C");
  ASSERT_TRUE(plain.Installed());
  EXPECT_EQ(ToSystemCodePage("Mess-Ger\xc3\xa4t"), "Mess-Ger\xc3\xa4t");
  EXPECT_EQ(FromSystemCodePage("Mess-Ger\xc3\xa4t"), "Mess-Ger\xc3\xa4t");
}
