// A close request made while a message box or the file dialog is open, as a window manager's
// close button makes it: carried out as soon as the box closes, before anything else; the
// program then ends with code 0.
#include <gtest/gtest.h>

#include <QThread>

#include "tests/programs/ProgramWindows.h"

namespace {

using namespace programs;

// Long enough for the test module's one-second timer to tick twice while the box is open.
constexpr int HeldMs = 2500;

class CloseDuringModal : public ProgramWindowTest {
 protected:
  // With the modal window of that title open: asks the main window to close, checks that the
  // request waits while the box is open, then closes the box as its close button does (for a
  // box with one OK button that is OK; for the file dialog, Cancel).
  void CloseMainWindowWhile(const std::string& modalTitle) {
    const auto modal = driver_->WaitForWindow(modalTitle, StartUpMs);
    ASSERT_TRUE(modal) << "no window " << modalTitle;
    driver_->RequestClose(main_);
    QThread::msleep(HeldMs);
    ASSERT_EQ(program_->Process().state(), QProcess::Running) << "closed under the open box";
    driver_->RequestClose(*modal);
    ExpectEndsWithCodeZero();
  }
};

// A client point within a control at (left, top) of its parent at (left, top).
constexpr int Inside = 6;

TEST_F(CloseDuringModal, TheTestModuleDuringAnErrorBoxWithRecordContinuouslyOn) {
  QProcessEnvironment failingDevice;
  failingDevice.insert("QUORVA_SIM_RX_BYTES", "0");
  Start(TestModuleWindow, {}, failingDevice);
  // RecordCont at 16, 104 in panel1 at 8, 344.
  ClickClient(8 + 16 + Inside, 344 + 104 + Inside);
  CloseMainWindowWhile("QuorvaTest");
  const std::vector<std::string> lines = TraceLines();
  EXPECT_EQ(CountLinesStartingWith(lines, "QV_DSPFuncTx 201 0"), 1) << "recorded again";
  EXPECT_EQ(CountLinesStartingWith(lines, "QV_Close"), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "QV_Close");
}

TEST_F(CloseDuringModal, TheTestModuleDuringTheDllVersionBox) {
  Start(TestModuleWindow);
  // Button12 at 431, 8 in panel1 at 8, 344.
  ClickClient(8 + 431 + Inside, 344 + 8 + Inside);
  CloseMainWindowWhile("QuorvaTest");
  const std::vector<std::string> lines = TraceLines();
  EXPECT_EQ(CountLinesStartingWith(lines, "QV_DLLVer"), 1);
  EXPECT_EQ(CountLinesStartingWith(lines, "QV_Close"), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "QV_Close");
}

TEST_F(CloseDuringModal, BandpassesDuringItsConversionBox) {
  Start(BandpassesWindow);
  ClickClient(56 + Inside, 96 + Inside);  // Edit1
  ASSERT_TRUE(driver_->Type("x"));
  ClickClient(194 + Inside, 123 + Inside);  // filterApply
  CloseMainWindowWhile("Bandpasses");
  // The load at start and nothing else: no packet went out, and Bandpasses never closes.
  EXPECT_EQ(TraceLines().size(), 1u);
}

TEST_F(CloseDuringModal, TheLoaderDuringItsFileDialog) {
  Start(LoaderWindow);
  ClickClient(623 + Inside, 8 + Inside);  // Button1, "Select"
  CloseMainWindowWhile("Open");
  EXPECT_TRUE(TraceLines().empty());
}

}  // namespace
