/*
 * Paints the spectrum band back to front: background, readout line and distortion ticks, then
 * frame, grid and labels, then the bars, and last the measured bin's readout. Later strokes cover
 * earlier ones, so the order of the calls decides what stays visible. The pen and brush are shared
 * through the canvas, and each step sets the pen colour it needs before drawing its lines.
 */
#include "testmodule/display/SpectrumPlot.h"

#include <cstdint>

#include "analysis/ReadoutText.h"
#include "conversions/Conversions.h"
#include "testmodule/display/Lines.h"
#include "testmodule/display/PlotFrame.h"
#include "testmodule/display/PlotGeometry.h"

namespace {

struct LevelLabel {
  int gridLine;
  const char* text;
};
// Grid line n stands for 100 - 10 * n dB, so the text of each entry has to agree with its line
// number. The "80 " label goes to row 40 + 10 * 2 - 8 = 52.
constexpr LevelLabel LevelLabels[] = {{0, "100dB"}, {2, "80 "}, {4, "60 SPL"},
                                      {6, "40 "},   {8, "20 "}, {10, "0 "}};
constexpr const char* KiloHertzText = "KHz";
constexpr int FrequencyLabelDecimals = 1;

constexpr int X0 = SpectrumX0, Y0 = SpectrumY0;
constexpr int BoxBottom = Y0 + SpectrumBoxHeight;

constexpr PlotFrame Frame{X0 + SpectrumBoxLeft,  Y0,
                          X0 + SpectrumBoxRight, BoxBottom,
                          X0 + SpectrumBoxLeft,  X0 + SpectrumGridRight,
                          SpectrumGridLines,     SpectrumGridSpacing};

void DrawFrameGridAndLevelLabels(TCanvas& canvas) {
  DrawFrameAndGrid(canvas, Frame);
  for (const LevelLabel& label : LevelLabels)
    canvas.TextOut(X0 + LevelLabelLeft, Y0 + SpectrumGridSpacing * label.gridLine - LevelLabelRise,
                   label.text);
}

// A bar per bin in increasing order, each over the earlier ones, with the measured bin's marker,
// and the frequency labels and axis ticks on the bins the label counter picks from bin 0.
void DrawBars(TCanvas& canvas, const SpectrumPlotData& plot) {
  const SpectrumView& view = plot.view;
  const int interval = LabelInterval(view.zoom);
  // The counter advances for hidden bins too, so labels stay on the same bins when the start bin
  // changes. At zoom 3 the interval is 167: minor ticks fall on bins 0, 50, 100 and 150, then
  // start again from the label at 167.
  int counter = 0;
  for (int i = 0; i <= analysis::HighestBin; ++i) {
    const std::int64_t x = SpectrumBinX(i, view.startBin, view.zoom);
    const std::int64_t y = SpectrumBarY(plot.levels[static_cast<std::size_t>(i)]);
    if (SpectrumBarShown(x)) {
      // The narrowing to int cannot lose anything, since a shown x lies between 8 and 420.
      const int column = static_cast<int>(X0 + x);
      // The green marker spans the full height and goes first; the red bar then covers its lower
      // part, leaving green above the level.
      if (i == view.measuredBin) {
        canvas.Pen.color = clGreen;
        DrawLine(canvas, column, BoxBottom, column, Y0);
      }
      // At zoom 1 about ten bins share a column. A shorter bar drawn later leaves the top of a
      // taller one standing, so the column shows its highest level.
      canvas.Pen.color = i == view.measuredBin ? clRed : clBlue;
      DrawLine(canvas, column, BoxBottom, column, Y0 + y);
      canvas.Pen.color = clBlack;
      if (counter == 0) {
        DrawLine(canvas, column, BoxBottom, column, Y0 + LabelTickBottom);
        canvas.TextOut(column, Y0 + FrequencyLabelTop,
                       conversions::FormatFixed(i * plot.binWidth / HertzPerKiloHertz,
                                                FrequencyLabelDecimals));
      }
      if (counter % MinorTickBins == 0)
        DrawLine(canvas, column, BoxBottom, column, Y0 + MinorTickBottom);
    }
    if (++counter == interval) counter = 0;
  }
}

}  // namespace

void ClearSpectrumArea(TCanvas& canvas, TColor background) {
  canvas.Brush.color = background;
  canvas.FillRect({0, 0, canvas.Width(), SpectrumBandBottom});
}

void PlotSpectrum(TCanvas& canvas, const SpectrumPlotData& plot) {
  ClearSpectrumArea(canvas, plot.background);
  canvas.Brush.color = plot.background;

  canvas.TextOut(X0 + ReadoutLeft, Y0 + SummaryLineTop, plot.summaryLine);
  // Each bin the distortion analysis marks gets its tick, unzoomed and from bin 0.
  canvas.Pen.color = clWhite;
  // These ticks ignore the view: bin 300 is marked at 5 + 30 + 10 = 45 at whatever zoom or start
  // bin the bars use.
  for (const std::int32_t bin : plot.distortionBins) {
    const int t = DistortionTickX(bin);
    DrawLine(canvas, X0 + t, Y0 + DistortionTickTop, X0 + t, Y0 + DistortionTickBottom);
  }
  if (plot.distortionLine)
    canvas.TextOut(X0 + ReadoutLeft, Y0 + DistortionLineTop, *plot.distortionLine);

  DrawFrameGridAndLevelLabels(canvas);
  canvas.Pen.color = clBlack;
  canvas.TextOut(X0 + KiloHertzLeft, Y0 + FrequencyLabelTop, KiloHertzText);

  DrawBars(canvas, plot);
  canvas.TextOut(X0 + MeasuredBinReadoutLeft, plot.measuredReadoutTop,
                 analysis::MeasuredBinReadout(plot.levels, plot.view.measuredBin, plot.binWidth));
}
