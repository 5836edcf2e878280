/*
 * Refills the list from the current spectrum and shows its panel only once it is filled.
 */
#include "analysis/ReadoutText.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Settings.h"

void TZidodORE::ShowTable1Click() {
  ListBox1.Clear();
  Panel3.SetLeft(ResultsPanelLeft);
  ListBox1.AddAll(analysis::FftTableLines(Spectrum, BinWidth));
  Panel3.Show();
}
