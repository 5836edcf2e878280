/*
 * Collects the program's state and the form's scroll bar positions into one argument for the
 * display overloads of the same names, which draw on the form's canvas. The spectrum plot runs its
 * analysis first, so its readout lines and marked bins come from the Spectrum being drawn.
 */
#include "testmodule/Plots.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "testmodule/Analysis.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Settings.h"
#include "testmodule/display/SpectrumPlot.h"
#include "testmodule/display/SweepPlot.h"
#include "testmodule/display/TimePlot.h"

void PlotSpectrum() {
  TZidodORE& form = *ZidodORE;
  // In the order the navigation controls are listed.
  for (TControl* control : form.NavigationControls()) control->Show();
  const SpectralMaximum maximum = ReadSpectralMaximum();
  std::vector<std::int32_t> marked;
  // The sink appends to marked by reference, so the analysis has to finish before the vector is
  // moved into the plot's data below.
  const std::optional<DistortionAnalysis> distortion =
      ReadDistortion([&marked](std::int32_t bin) { marked.push_back(bin); });
  // The two arguments select the display overload, so this is no recursion. Without a distortion
  // result the plot gets no distortion line.
  PlotSpectrum(form.Canvas(), {Spectrum,
                               BinWidth,
                               maximum.Line,
                               std::move(marked),
                               distortion ? std::optional(distortion->Line) : std::nullopt,
                               {form.StartBar.Position(), SpecZoom, form.BinBar.Position()},
                               form.BinBar.Top(),
                               form.Color()});
}

void DrawTimePlot() {
  TZidodORE& form = *ZidodORE;
  // TimePlotMode is reduced to a flag: any value other than CompressedTimePlot counts as not
  // compressed.
  DrawTimePlot(form.Canvas(),
               {RecordedSamples,
                TimeAmp,
                SampleRate,
                {form.TimeBar.Position(), TimeZoom, TimePlotMode == CompressedTimePlot},
                form.Color()});
}

void DrawSweepPlot() {
  TZidodORE& form = *ZidodORE;
  for (TControl* navigation : form.NavigationControls()) navigation->Hide();
  DrawSweepPlot(form.Canvas(), {SweepResults, BinWidth, ResultPlotScale, form.Color()});
}
