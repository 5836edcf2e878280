// The test module's window against the simulated device, with the virtual clock and the message
// recorder in place.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "testmodule/QuorvaTest1.h"
#include "tests/support/TestDoubles.h"
#include "tests/testmodule/DeviceCalls.h"

class TestModuleForm : public testing::Test {
 protected:
  void SetUp() override;
  // Creates the window and shows it, as the program's start does.
  void Start();
  // The device calls since the last ClearCalls or reset.
  static Calls CallsMade();
  static void ClearCalls();

  VirtualClock clock_;
  MessageRecorder messages_;
  std::unique_ptr<TZidodORE> form_;
};

// Started, with the start-up's calls cleared.
class StartedForm : public TestModuleForm {
 protected:
  void SetUp() override;
};
