/*
 * Scales the sweep's readings to pixels and draws them as a connected line with drops to the
 * frame's foot. The horizontal scale comes from the bin width and the vertical one from the
 * results or a given full scale; both are fixed before anything is drawn, so header, axis and
 * points agree. Entries that yield no point are skipped, and the line then joins their neighbours
 * directly. The response is drawn last, over frame and grid.
 */
#include "testmodule/display/SweepPlot.h"

#include <cmath>
#include <cstddef>

#include "analysis/ReadoutText.h"
#include "conversions/Conversions.h"
#include "testmodule/display/Lines.h"
#include "testmodule/display/PlotFrame.h"
#include "testmodule/display/PlotGeometry.h"

namespace {

// The grid has ten divisions; each is worth a tenth of the full scale.
constexpr double GridDivisions = 10.0;

constexpr PlotFrame Frame{SweepFrameLeft, SweepFrameTop,   SweepFrameRight, SweepFrameBottom,
                          SweepGridLeft,  SweepFrameRight, SweepGridLines,  SweepGridSpacing};

// A length in pixels, rounded halves to even, as a canvas coordinate.
std::int64_t RoundedCoordinate(double pixels) {
  return CanvasCoordinate(conversions::RoundHalfEven(pixels));
}

void DrawFrequencyAxis(TCanvas& canvas, double xScale) {
  canvas.Pen.color = clBlack;
  for (int k = 0; k <= SweepAxisKHz; ++k) {
    const std::int64_t x = SweepPlotX(k * HertzPerKiloHertz, xScale);
    DrawLine(canvas, x, SweepFrameBottom, x, SweepMinorTickBottom);
  }
  // Multiples of 5 up to 10 give labels at 0, 5 and 10 kHz, where the longer tick runs over the
  // minor one.
  for (int k = 0; k * SweepMajorTickKHz <= SweepAxisKHz; ++k) {
    const int kHz = SweepMajorTickKHz * k;
    const std::int64_t x = SweepPlotX(kHz * HertzPerKiloHertz, xScale);
    DrawLine(canvas, x, SweepFrameBottom, x, SweepMajorTickBottom);
    canvas.TextOut(static_cast<int>(x) - SweepTickLabelOffset, SweepTickLabelTop,
                   conversions::IntToStr(kHz));
  }
  canvas.TextOut(SweepTitleLeft, SweepTitleTop, SweepAxisTitle);
}

void DrawResponse(TCanvas& canvas, const std::vector<SweepPlotPoint>& points, double xScale) {
  canvas.Pen.color = clBlue;
  canvas.MoveTo(SweepPlotX(SweepLineStartHz, xScale), SweepDropFoot);
  for (const SweepPlotPoint& point : points) {
    canvas.LineTo(point.x, point.y);
    canvas.LineTo(point.x, SweepDropFoot);
    // The drop line leaves the pen at the foot; moving back to the point makes the next segment
    // start from the reading.
    canvas.MoveTo(point.x, point.y);
  }
}

}  // namespace

double SweepPlotXScale(double binWidth) {
  // With bins 5 Hz wide this is 1000 / 10 / 5 = 20 pixels per kHz, which puts 10 kHz at column 15
  // + 200 = 215.
  return HertzPerKiloHertz / SpectrumBinsPerPixel / binWidth;
}

double SweepFullScale(const analysis::SweepResultTable& results, double resultPlotScale) {
  double fullScale = 0.0;
  for (std::size_t i = FirstPlottedEntry; i < results.size(); ++i) {
    // A NaN reading fails the comparison and so never becomes the full scale.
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
  return SweepGridLeft + RoundedCoordinate(frequency / HertzPerKiloHertz * xScale);
}

std::optional<std::int64_t> SweepPlotY(double level, double fullScale) {
  // Written as a negation so that a NaN full scale is refused along with 0 and negative ones,
  // before the division below.
  if (!(fullScale > 0) || std::isnan(level)) return std::nullopt;
  // At a full scale of 90, a level of 45.9 is cut to 45 and lands on row 200 - 45 * 180 / 90 =
  // 110.
  return SweepFrameBottom - RoundedCoordinate(std::trunc(level) * SweepPlotHeight / fullScale);
}

std::vector<SweepPlotPoint> SweepPlotPoints(const analysis::SweepResultTable& results,
                                            double xScale, double fullScale) {
  std::vector<SweepPlotPoint> points;
  for (std::size_t i = FirstPlottedEntry; i < results.size(); ++i) {
    const analysis::SweepEntry& entry = results[i];
    // The level is tested before it is dereferenced below; an entry marked empty by its frequency
    // is left out even if it holds a level.
    if (entry.Frequency == analysis::EmptyEntryFrequency || !entry.Level) continue;
    const std::optional<std::int64_t> y = SweepPlotY(*entry.Level, fullScale);
    if (!y) continue;
    points.push_back({SweepPlotX(entry.Frequency, xScale), *y});
  }
  return points;
}

void DrawSweepPlot(TCanvas& canvas, const SweepPlotData& plot) {
  const double xScale = SweepPlotXScale(plot.binWidth);
  const double fullScale = SweepFullScale(plot.results, plot.resultPlotScale);

  canvas.Brush.color = plot.background;
  canvas.TextOut(SweepHeaderLeft, SweepHeaderTop, SweepPlotHeader(fullScale));
  DrawFrameAndGrid(canvas, Frame);
  DrawFrequencyAxis(canvas, xScale);
  DrawResponse(canvas, SweepPlotPoints(plot.results, xScale, fullScale), xScale);
}
