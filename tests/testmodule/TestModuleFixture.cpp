#include "tests/testmodule/TestModuleFixture.h"

#include "simulator/SimulatorControl.h"

void TestModuleForm::SetUp() { quorva_sim::ResetDevice(quorva_sim::Config{}); }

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
