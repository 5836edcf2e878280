#include "testmodule/FftTable.h"

#include "testmodule/LevelAnalysis.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"

std::vector<std::string> FftTableLines() {
  std::vector<std::string> lines;
  lines.reserve(HighestBin);
  for (int i = 0; i < HighestBin; ++i)
    lines.push_back(RealToText(i * BinWidth) + " Hz " + " " + RealToText(Spectrum[i]) + "dB SPL");
  return lines;
}

void TZidodORE::ShowTable1Click() {
  ListBox1.Clear();
  Panel3.SetLeft(ResultsPanelLeft);
  ListBox1.AddAll(FftTableLines());
  Panel3.Show();
}
