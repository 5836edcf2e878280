/*
 * Runs TForm1 inside a TApplication and returns Run's result as exit code.
 */
#include "loader/QuorvaLoader1.h"
#include "platform/Forms.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv, "QuorvaLoader");
  application.CloseOnEndingSignals();
  auto form = CreateForm<TForm1>();
  return application.Run(*form);
}
