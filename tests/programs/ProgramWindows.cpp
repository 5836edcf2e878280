/*
 * Gives each test its own folder, trace file and virtual display, then runs one program there.
 * Start must come before any click or exit check, since it sets program_, main_ and the menu
 * height that ClickClient adds.
 */
#include "tests/programs/ProgramWindows.h"

#include <gtest/gtest.h>

namespace programs {

void ProgramWindowTest::SetUp() {
  ASSERT_TRUE(temporary_.isValid());
  folder_ = std::filesystem::path(temporary_.path().toStdString()) / "work";
  std::filesystem::create_directory(folder_);
  trace_ = std::filesystem::path(temporary_.path().toStdString()) / "trace.txt";
  display_ = std::make_unique<VirtualDisplay>();
  ASSERT_FALSE(display_->Name().isEmpty()) << "no virtual display";
  driver_ = std::make_unique<XDisplayDriver>(display_->Name());
  ASSERT_TRUE(driver_->Connected());
}

void ProgramWindowTest::Start(const MainWindow& window, QStringList arguments,
                              QProcessEnvironment extra,
                              std::optional<std::filesystem::path> folder) {
  extra.insert("DISPLAY", display_->Name());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // An inherited platform such as offscreen would keep the window off the virtual display.
  environment.remove("QT_QPA_PLATFORM");
  program_ =
      std::make_unique<RunningProgram>(ProgramRun{BinDir() / window.program, std::move(arguments),
                                                  folder.value_or(folder_), trace_, extra},
                                       environment);
  const auto shown = driver_->WaitForWindow(window.title, StartUpMs);
  ASSERT_TRUE(shown) << window.program << " shows no window";
  main_ = *shown;
  // What the window has beyond its client area is the menu bar: at a height of 563, 563 - 541
  // gives 22, and a click at client y 100 goes to 122.
  menuHeight_ = driver_->Height(main_) - window.clientHeight;
}

void ProgramWindowTest::ClickClient(int x, int y) {
  ASSERT_TRUE(driver_->Click(main_, x, menuHeight_ + y));
}

void ProgramWindowTest::ExpectEndsWithCodeZero() {
  ASSERT_TRUE(program_->EndsWithin(StartUpMs)) << "the program is still running";
  EXPECT_EQ(program_->Process().exitCode(), 0);
}

}  // namespace programs
