/*
 * Replaces the results list with the last sweep's table, then shows the panel that holds it.
 */
#include "analysis/Sweep.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Settings.h"

void TZidodORE::ShowLastSpectra1Click() {
  Panel3.SetLeft(ResultsPanelLeft);
  ListBox1.Clear();
  ListBox1.AddAll(analysis::SweepTableLines(SweepResults, SweepCount, SweepIntensity));
  Panel3.Show();
}
