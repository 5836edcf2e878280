/*
 * Puts the program state and the simulated device back to their defaults before each test and then
 * builds the window; the derived fixture also drops the start-up's calls, leaving tests their own.
 */
#include "tests/testmodule/TestModuleFixture.h"

#include <filesystem>

#include "simulator/SimulatorControl.h"
#include "testmodule/ProgramState.h"
#include "tests/support/BinDir.h"

void TestModuleForm::SetUp() {
  // The calibration program lies beside the tests.
  std::filesystem::current_path(TestBinDir());
  ResetProgramState();
  quorva_sim::ResetDevice(quorva_sim::Config{});
}

void TestModuleForm::Start() {
  form_ = CreateForm<TZidodORE>();
  form_->ShowForm();
}

Calls TestModuleForm::CallsMade() { return quorva_sim::CallLog(); }
void TestModuleForm::ClearCalls() { quorva_sim::ClearCallLog(); }

void StartedForm::SetUp() {
  TestModuleForm::SetUp();
  Start();
  ClearCalls();
}
