// A program of the sanitizer build started by hand, without the environment ctest gives, exits
// with the code its behaviour gives: the leak suppressions for the system's libraries are built
// into it. In a real window, where the toolkit's D-Bus and X libraries are in play.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "tests/programs/BuiltPrograms.h"
#include "tests/programs/VirtualDisplay.h"

namespace {

using namespace programs;

TEST(StartedByHand, TheLoaderLoadsAndEndsWithCodeZeroAfterClose) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "no virtual display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path root = folder.path().toStdString();
  const std::filesystem::path program = BinDir() / "Calib102.OUT";

  ProgramRun run{BinDir() / "QuorvaLoader",
                 {QString::fromStdString(program.string()), "[CLOSE]"},
                 root,
                 root / "trace.txt",
                 {}};
  run.extra.insert("DISPLAY", display.Name());
  QProcessEnvironment byHand = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    byHand.remove(name);
  RunningProgram loader(run, byHand);
  ASSERT_TRUE(loader.EndsWithin(StartUpMs));
  EXPECT_EQ(loader.Process().exitCode(), 0);
  EXPECT_EQ(ReadLines(run.trace), std::vector<std::string>{InitializeCall(program.string())});
}

}  // namespace
