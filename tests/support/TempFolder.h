// A fresh folder for one test, removed at its end; the working directory is put back too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

class TempFolder {
 public:
  // `prefix` tells the suites' folders apart; the test's name and the process keep them apart.
  explicit TempFolder(const std::string& prefix) : before_(std::filesystem::current_path()) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (prefix + "_" + test->name() + "_" + std::to_string(ProcessId()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    std::filesystem::current_path(before_);
    std::filesystem::remove_all(root_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Root() const { return root_; }

 private:
  static int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return getpid();
#endif
  }

  std::filesystem::path before_;
  std::filesystem::path root_;
};
