#include "testmodule/display/SpectrumPlot.h"

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/ReadoutText.h"
#include "testmodule/Analysis.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/display/Lines.h"
#include "testmodule/display/PlotGeometry.h"

namespace {

struct LevelLabel {
  int gridLine;
  const char* text;
};
constexpr LevelLabel LevelLabels[] = {{0, "100dB"}, {2, "80 "}, {4, "60 SPL"},
                                      {6, "40 "},   {8, "20 "}, {10, "0 "}};
constexpr const char* KiloHertzText = "KHz";
constexpr double HertzPerKiloHertz = 1000.0;
constexpr int FrequencyLabelDecimals = 1;

constexpr int X0 = SpectrumX0, Y0 = SpectrumY0;
constexpr int BoxBottom = Y0 + SpectrumBoxHeight;

void DrawFrameAndGrid(TCanvas& canvas) {
  canvas.Pen.color = clRed;
  const int left = X0 + SpectrumBoxLeft, right = X0 + SpectrumBoxRight;
  DrawLine(canvas, left, Y0, right, Y0);
  DrawLine(canvas, left, BoxBottom, right, BoxBottom);
  DrawLine(canvas, left, Y0, left, BoxBottom);
  DrawLine(canvas, right, Y0, right, BoxBottom);
  for (int k = 0; k < SpectrumGridLines; ++k)
    DrawLine(canvas, left, Y0 + SpectrumGridSpacing * k, X0 + SpectrumGridRight,
             Y0 + SpectrumGridSpacing * k);
  for (const LevelLabel& label : LevelLabels)
    canvas.TextOut(X0 + LevelLabelLeft, Y0 + SpectrumGridSpacing * label.gridLine - LevelLabelRise,
                   label.text);
}

// A bar per bin in increasing order, each over the earlier ones, with the measured bin's marker,
// and the frequency labels and axis ticks on the bins the label counter picks from bin 0.
void DrawBars(TCanvas& canvas, int startBin, int measuredBin) {
  const int interval = LabelInterval(SpecZoom);
  int counter = 0;
  for (int i = 0; i <= analysis::HighestBin; ++i) {
    const std::int64_t x = SpectrumBinX(i, startBin, SpecZoom);
    const std::int64_t y = SpectrumBarY(Spectrum[static_cast<std::size_t>(i)]);
    if (SpectrumBarShown(x)) {
      const int column = static_cast<int>(X0 + x);
      if (i == measuredBin) {
        canvas.Pen.color = clGreen;
        DrawLine(canvas, column, BoxBottom, column, Y0);
      }
      canvas.Pen.color = i == measuredBin ? clRed : clBlue;
      DrawLine(canvas, column, BoxBottom, column, Y0 + y);
      canvas.Pen.color = clBlack;
      if (counter == 0) {
        DrawLine(canvas, column, BoxBottom, column, Y0 + LabelTickBottom);
        canvas.TextOut(column, Y0 + FrequencyLabelTop,
                       FormatFixed(i * BinWidth / HertzPerKiloHertz, FrequencyLabelDecimals));
      }
      if (counter % MinorTickBins == 0)
        DrawLine(canvas, column, BoxBottom, column, Y0 + MinorTickBottom);
    }
    if (++counter == interval) counter = 0;
  }
}

}  // namespace

void ClearSpectrumArea() {
  TZidodORE& form = *ZidodORE;
  TCanvas& canvas = form.Canvas();
  canvas.Brush.color = form.Color();
  canvas.FillRect({0, 0, form.ClientWidth(), SpectrumBandBottom});
}

void PlotSpectrum() {
  TZidodORE& form = *ZidodORE;
  TCanvas& canvas = form.Canvas();
  ClearSpectrumArea();
  // In the order the navigation controls are listed.
  for (TControl* control : form.NavigationControls()) control->Show();
  canvas.Brush.color = form.Color();

  canvas.TextOut(X0 + ReadoutLeft, Y0 + SummaryLineTop, ReadSpectralMaximum().Line);
  // Each bin the distortion analysis marks gets its tick at once, unzoomed and from bin 0.
  canvas.Pen.color = clWhite;
  const std::optional<DistortionAnalysis> distortion = ReadDistortion([&](std::int32_t bin) {
    const int t = DistortionTickX(bin);
    DrawLine(canvas, X0 + t, Y0 + DistortionTickTop, X0 + t, Y0 + DistortionTickBottom);
  });
  if (distortion) canvas.TextOut(X0 + ReadoutLeft, Y0 + DistortionLineTop, distortion->Line);

  DrawFrameAndGrid(canvas);
  canvas.Pen.color = clBlack;
  canvas.TextOut(X0 + KiloHertzLeft, Y0 + FrequencyLabelTop, KiloHertzText);

  const int measuredBin = form.BinBar.Position();
  DrawBars(canvas, form.StartBar.Position(), measuredBin);
  canvas.TextOut(X0 + MeasuredBinReadoutLeft, form.BinBar.Top(),
                 analysis::MeasuredBinReadout(Spectrum, measuredBin, BinWidth));
}
