#include "testmodule/display/SweepPlot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "analysis/ReadoutText.h"
#include "conversions/Conversions.h"
#include "platform/Canvas.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Settings.h"
#include "testmodule/display/Lines.h"

namespace {

// The spectrum plot's unzoomed scale is one pixel per this many bins.
constexpr double BinsPerPixel = 10.0;
constexpr double HertzPerKHz = 1000.0;
// The grid has ten divisions; each is worth a tenth of the full scale.
constexpr double GridDivisions = 10.0;

std::int64_t CanvasCoordinate(double pixels) {
  constexpr auto limit = static_cast<double>(TCanvas::LineCoordinateLimit);
  return static_cast<std::int64_t>(std::clamp(RoundHalfEven(pixels), -limit, limit));
}

void DrawFrameAndGrid(TCanvas& canvas) {
  canvas.Pen.color = clRed;
  DrawLine(canvas, SweepFrameLeft, SweepFrameTop, SweepFrameRight, SweepFrameTop);
  DrawLine(canvas, SweepFrameLeft, SweepFrameBottom, SweepFrameRight, SweepFrameBottom);
  DrawLine(canvas, SweepFrameLeft, SweepFrameTop, SweepFrameLeft, SweepFrameBottom);
  DrawLine(canvas, SweepFrameRight, SweepFrameTop, SweepFrameRight, SweepFrameBottom);
  for (int k = 0; k < SweepGridLines; ++k) {
    const int y = SweepFrameTop + SweepGridSpacing * k;
    DrawLine(canvas, SweepGridLeft, y, SweepFrameRight, y);
  }
}

void DrawFrequencyAxis(TCanvas& canvas, double xScale) {
  canvas.Pen.color = clBlack;
  for (int k = 0; k <= SweepAxisKHz; ++k) {
    const std::int64_t x = SweepPlotX(k * HertzPerKHz, xScale);
    DrawLine(canvas, x, SweepFrameBottom, x, SweepMinorTickBottom);
  }
  for (int k = 0; k * SweepMajorTickKHz <= SweepAxisKHz; ++k) {
    const int kHz = SweepMajorTickKHz * k;
    const std::int64_t x = SweepPlotX(kHz * HertzPerKHz, xScale);
    DrawLine(canvas, x, SweepFrameBottom, x, SweepMajorTickBottom);
    canvas.TextOut(static_cast<int>(x) - SweepTickLabelOffset, SweepTickLabelTop, IntToStr(kHz));
  }
  canvas.TextOut(SweepTitleLeft, SweepTitleTop, SweepAxisTitle);
}

void DrawResponse(TCanvas& canvas, const std::vector<SweepPlotPoint>& points, double xScale) {
  canvas.Pen.color = clBlue;
  canvas.MoveTo(SweepPlotX(SweepLineStartHz, xScale), SweepDropFoot);
  for (const SweepPlotPoint& point : points) {
    canvas.LineTo(point.x, point.y);
    canvas.LineTo(point.x, SweepDropFoot);
    canvas.MoveTo(point.x, point.y);
  }
}

}  // namespace

double SweepPlotXScale(double binWidth) { return HertzPerKHz / BinsPerPixel / binWidth; }

double SweepFullScale(const analysis::SweepResultTable& results, double resultPlotScale) {
  double fullScale = 0.0;
  for (std::size_t i = FirstPlottedEntry; i < results.size(); ++i) {
    if (results[i].Level && *results[i].Level > fullScale) fullScale = *results[i].Level;
  }
  if (resultPlotScale > 0) fullScale = resultPlotScale;
  return fullScale;
}

std::string SweepPlotHeader(double fullScale) {
  return "Max:   Spec.Amp:" + analysis::RealToText(fullScale) +
         "dB   Vert.Div: " + analysis::RealToText(fullScale / GridDivisions) + "dB";
}

std::int64_t SweepPlotX(double frequency, double xScale) {
  return SweepGridLeft + CanvasCoordinate(frequency / HertzPerKHz * xScale);
}

std::optional<std::int64_t> SweepPlotY(double level, double fullScale) {
  if (!(fullScale > 0) || std::isnan(level)) return std::nullopt;
  return SweepFrameBottom - CanvasCoordinate(std::trunc(level) * SweepPlotHeight / fullScale);
}

std::vector<SweepPlotPoint> SweepPlotPoints(const analysis::SweepResultTable& results,
                                            double xScale, double fullScale) {
  std::vector<SweepPlotPoint> points;
  for (std::size_t i = FirstPlottedEntry; i < results.size(); ++i) {
    const analysis::SweepEntry& entry = results[i];
    if (entry.Frequency == analysis::EmptyEntryFrequency || !entry.Level) continue;
    const std::optional<std::int64_t> y = SweepPlotY(*entry.Level, fullScale);
    if (!y) continue;
    points.push_back({SweepPlotX(entry.Frequency, xScale), *y});
  }
  return points;
}

void DrawSweepPlot() {
  TZidodORE& form = *ZidodORE;
  for (TControl* navigation : form.NavigationControls()) navigation->Hide();
  const double xScale = SweepPlotXScale(BinWidth);
  const double fullScale = SweepFullScale(SweepResults, ResultPlotScale);

  TCanvas& canvas = form.Canvas();
  canvas.Brush.color = form.Color();
  canvas.TextOut(SweepHeaderLeft, SweepHeaderTop, SweepPlotHeader(fullScale));
  DrawFrameAndGrid(canvas);
  DrawFrequencyAxis(canvas, xScale);
  DrawResponse(canvas, SweepPlotPoints(SweepResults, xScale, fullScale), xScale);
  DisplayMode = SweepResultDisplayed;
}
