/*
 * Creates the application, then its form, and returns Run's result as exit code.
 */
#include "platform/Forms.h"
#include "testmodule/QuorvaTest1.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv, "QuorvaTest");
  application.CloseOnEndingSignals();
  auto form = CreateForm<TZidodORE>();
  return application.Run(*form);
}
