// A copy of the built programs behaves like an installed tree: each program uses the device
// library beside itself, and none falls back on the build folder's.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/programs/BuiltPrograms.h"

namespace {

using namespace programs;

#ifdef __linux__

constexpr const char* LibraryFile = "libQUORVADLL.so";
struct ProgramCase {
  const char* name;
  // The loader opens the device only for a file named on its command line.
  bool namesAProgramFile;
};
constexpr ProgramCase Programs[] = {
    {"QuorvaTest", false}, {"Bandpasses", false}, {"QuorvaLoader", true}};
// A program that cannot find a library it is linked against ends at once.
constexpr int NoLibraryEndsWithinMs = 10000;

// The folders the process has `file` mapped from, read from /proc.
std::vector<std::filesystem::path> FoldersMapping(qint64 pid, const std::string& file) {
  std::vector<std::filesystem::path> folders;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::filesystem::path mapped = line.substr(slash);
    if (mapped.filename() == file) folders.push_back(mapped.parent_path());
  }
  return folders;
}

class CopiedTree : public testing::TestWithParam<ProgramCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    copy_ = std::filesystem::path(folder_.path().toStdString()) / "bin";
    std::filesystem::create_directory(copy_);
    trace_ = std::filesystem::path(folder_.path().toStdString()) / "trace.txt";
  }

  void Copy(const std::string& name) { std::filesystem::copy_file(BinDir() / name, copy_ / name); }

  RunningProgram Start() {
    QStringList arguments;
    if (GetParam().namesAProgramFile)
      arguments << QString::fromStdString((copy_ / "Calib102.OUT").string());
    return RunningProgram({copy_ / GetParam().name, arguments, copy_, trace_, {}});
  }

  QTemporaryDir folder_;
  std::filesystem::path copy_;
  std::filesystem::path trace_;
};

TEST_P(CopiedTree, AProgramUsesTheLibraryBesideItself) {
  for (const char* name : {GetParam().name, LibraryFile, "Calib102.OUT", "QV_BandPasses.out"})
    Copy(name);
  RunningProgram program = Start();
  // The library's first call means it is loaded.
  ASSERT_TRUE(WaitForTrace(program.Process(), trace_,
                           [](const std::vector<std::string>& lines) { return !lines.empty(); }));
  const std::vector<std::filesystem::path> folders =
      FoldersMapping(program.Process().processId(), LibraryFile);
  ASSERT_FALSE(folders.empty());
  for (const std::filesystem::path& folder : folders)
    EXPECT_TRUE(std::filesystem::equivalent(folder, copy_)) << folder;
}

TEST_P(CopiedTree, WithoutALibraryBesideItAProgramDoesNotStartOnTheBuildFolders) {
  Copy(GetParam().name);
  RunningProgram program = Start();
  EXPECT_TRUE(program.Process().waitForFinished(NoLibraryEndsWithinMs))
      << "the program runs without a library beside it";
  EXPECT_NE(program.Process().exitCode(), 0);
  EXPECT_TRUE(ReadLines(trace_).empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, CopiedTree, testing::ValuesIn(Programs),
                         [](const testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.name);
                         });

#endif

}  // namespace
