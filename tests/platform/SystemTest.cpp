// The system services: pauses, files, the working directory, libraries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "platform/System.h"
#include "tests/support/TestDoubles.h"

TEST(Sleep, TheVirtualClockRecordsEachPauseAndReturnsAtOnce) {
  VirtualClock clock;
  Sleep(50);
  Sleep(1000);
  EXPECT_EQ(clock.Pauses(), (std::vector<int>{50, 1000}));
  EXPECT_EQ(clock.Elapsed(), 1050);
}

TEST(FileExists, RegularFilesAndLinksToThemCountDirectoriesDoNot) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  {
    QFile file(QString::fromStdString((root / "prog.OUT").string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::filesystem::create_symlink(root / "prog.OUT", root / "link.OUT");
  std::filesystem::create_directory(root / "folder.OUT");
  std::filesystem::create_directory_symlink(root / "folder.OUT", root / "dirlink.OUT");
  std::filesystem::create_symlink(root / "gone", root / "dangling.OUT");
  const struct {
    const char* name;
    bool exists;
  } cases[] = {{"prog.OUT", true},     {"link.OUT", true},      {"folder.OUT", false},
               {"dirlink.OUT", false}, {"dangling.OUT", false}, {"missing.OUT", false}};
  for (const auto& c : cases) EXPECT_EQ(FileExists((root / c.name).string()), c.exists) << c.name;
  EXPECT_FALSE(FileExists(""));
}

TEST(GetCurrentDir, IsTheWorkingDirectoryWithoutTrailingSeparatorExceptAtTheRoot) {
  const std::filesystem::path before = std::filesystem::current_path();
  QTemporaryDir dir;
  std::filesystem::current_path(dir.path().toStdString());
  EXPECT_EQ(GetCurrentDir(), std::filesystem::current_path().string());
  std::filesystem::current_path("/");
  EXPECT_EQ(GetCurrentDir(), "/");
  std::filesystem::current_path(before);
}

TEST(LoadLibrary, FindsALibraryByItsPlatformNameAndReportsAMissingOne) {
  EXPECT_EQ(LibraryFileName("QUORVADLL"), "libQUORVADLL.so");
  EXPECT_EQ(LoadLibrary("libdoes-not-exist.so"), nullptr);
  EXPECT_NE(LoadLibrary("libQt6Core.so.6"), nullptr);
  EXPECT_EQ(PathDelimiter, '/');
}

TEST(CodePage, TextsSurviveTheRoundTrip) {
  const std::string text = "Mess-Ger\xc3\xa4t";
  EXPECT_EQ(FromSystemCodePage(ToSystemCodePage(text)), text);
}
