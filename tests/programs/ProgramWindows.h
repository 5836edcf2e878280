// The built programs in real windows on a virtual display of their own, driven as a person
// drives them, with the simulated device's trace to read.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/programs/BuiltPrograms.h"
#include "tests/programs/VirtualDisplay.h"
#include "tests/programs/XDisplayDriver.h"

namespace programs {

// A program's main window: its title and its client height, below a menu bar if it has one.
struct MainWindow {
  const char* program;
  const char* title;
  int clientHeight;
};
inline constexpr MainWindow TestModuleWindow{"QuorvaTest", "Quorva Test Module 1.00", 541};
inline constexpr MainWindow BandpassesWindow{"Bandpasses", "Form1", 560};
inline constexpr MainWindow LoaderWindow{"QuorvaLoader", "Quorva DSP Software Loading Module 1.00",
                                         106};

class ProgramWindowTest : public testing::Test {
 protected:
  void SetUp() override;

  // Starts the program in the working folder (Folder() unless given) on the display and waits
  // for its main window.
  void Start(const MainWindow& window, QStringList arguments = {}, QProcessEnvironment extra = {},
             std::optional<std::filesystem::path> folder = {});
  // Clicks at (x, y) of the main window's client area.
  void ClickClient(int x, int y);
  // The program ended by itself, with exit code 0.
  void ExpectEndsWithCodeZero();

  const std::filesystem::path& Folder() const { return folder_; }
  const std::filesystem::path& Trace() const { return trace_; }
  std::vector<std::string> TraceLines() const { return ReadLines(trace_); }

  QTemporaryDir temporary_;
  std::filesystem::path folder_;
  std::filesystem::path trace_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<XDisplayDriver> driver_;
  std::unique_ptr<RunningProgram> program_;
  XDisplayDriver::Window main_ = 0;
  int menuHeight_ = 0;
};

}  // namespace programs
