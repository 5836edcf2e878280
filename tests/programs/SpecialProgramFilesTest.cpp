// A FIFO, a folder, /dev/zero or a link to a FIFO where a program expects its DSP program file:
// the program does not stall, and goes on as when the file is not there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QThread>
#include <filesystem>
#include <string>

#include "tests/programs/ProgramWindows.h"

namespace {

using namespace programs;

enum class Kind { Fifo, Folder, DeviceZero, LinkToFifo };

struct KindCase {
  const char* name;
  Kind kind;
};
constexpr KindCase Kinds[] = {{"Fifo", Kind::Fifo},
                              {"Folder", Kind::Folder},
                              {"DeviceZero", Kind::DeviceZero},
                              {"LinkToFifo", Kind::LinkToFifo}};

// A client point within a control at (left, top) of its parent at (left, top).
constexpr int Inside = 6;

class SpecialProgramFile : public ProgramWindowTest, public testing::WithParamInterface<KindCase> {
 protected:
  // Makes `path` the special file of the case; /dev/zero is reached through a link.
  void Make(const std::filesystem::path& path) {
    switch (GetParam().kind) {
      case Kind::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
      case Kind::Folder:
        std::filesystem::create_directory(path);
        break;
      case Kind::DeviceZero:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
      case Kind::LinkToFifo:
        ASSERT_EQ(mkfifo((path.string() + ".fifo").c_str(), 0600), 0);
        std::filesystem::create_symlink(path.string() + ".fifo", path);
        break;
    }
  }

  // Waits for a trace line starting with `prefix`.
  void WaitForCall(const std::string& prefix) {
    ASSERT_TRUE(WaitForTrace(program_->Process(), trace_,
                             [&](const std::vector<std::string>& lines) {
                               return CountLinesStartingWith(lines, prefix) > 0;
                             }))
        << "no call " << prefix;
  }

  // The program still takes input: the window closes on request, and the program ends.
  void CloseTheProgram() {
    driver_->RequestClose(main_);
    ExpectEndsWithCodeZero();
  }
};

TEST_P(SpecialProgramFile, AsTheTestModulesCalibrationProgram) {
  Make(folder_ / "Calib102.OUT");
  Start(TestModuleWindow);
  ClickClient(8 + 183 + Inside, 344 + 104 + Inside);  // Button3, "Record"
  // No program runs: the recording reports 0 bytes, as without a file.
  WaitForCall("QV_DSPFuncRx 201 0");
  const auto box = driver_->WaitForWindow("QuorvaTest", StartUpMs);
  ASSERT_TRUE(box) << "no \"Error Reading Data...\" box";
  driver_->RequestClose(*box);
  ASSERT_TRUE(driver_->WaitUntilGone("QuorvaTest", StartUpMs));
  CloseTheProgram();
  const std::vector<std::string> lines = TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), InitializeCall((folder_ / "Calib102.OUT").string()));
}

TEST_P(SpecialProgramFile, AsBandpassesBandPassProgram) {
  Make(folder_ / "QV_BandPasses.out");
  Start(BandpassesWindow);
  ClickClient(194 + Inside, 123 + Inside);  // filterApply
  WaitForCall("QV_DSPFuncTx 11 80");
  CloseTheProgram();
  const std::vector<std::string> lines = TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), InitializeCall((folder_ / "QV_BandPasses.out").string()));
}

TEST_P(SpecialProgramFile, TypedIntoTheLoadersField) {
  const std::filesystem::path path = folder_ / "Program.OUT";
  Make(path);
  Start(LoaderWindow);
  ClickClient(8 + Inside, 8 + Inside);  // Edit1
  ASSERT_TRUE(driver_->Type(path.string()));
  ClickClient(8 + Inside, 38 + Inside);  // Button2, "Load to Quorva"
  WaitForCall("QV_Initialize");
  CloseTheProgram();
  // The text goes to the library untested, which loads nothing from it.
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"QV_Close", InitializeCall(path.string())}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialProgramFile, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<KindCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
