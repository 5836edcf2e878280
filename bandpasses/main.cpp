/*
 * Builds the application, then its one form, and returns what Run yields.
 */
#include "bandpasses/Test_Bandpasses.h"
#include "platform/Forms.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv, "Bandpasses");
  application.CloseOnEndingSignals();
  auto form = CreateForm<TForm1>();
  return application.Run(*form);
}
