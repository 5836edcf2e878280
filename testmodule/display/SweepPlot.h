// The sweep's result plot: the level read at each frequency as a blue line with a drop line at
// every point, in a red frame and grid, under a header with the full scale and the dB per
// division. Its geometry is pure functions of the results, in client pixels; the plot is a
// function of the canvas and of what it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Sweep.h"
#include "platform/Canvas.h"

// Frame and grid.
inline constexpr int SweepFrameLeft = 10;
inline constexpr int SweepFrameRight = 430;
inline constexpr int SweepFrameTop = 20;
inline constexpr int SweepFrameBottom = 200;
inline constexpr int SweepGridLeft = 15;
inline constexpr int SweepGridLines = 11;
inline constexpr int SweepGridSpacing = 18;
// The height of the frame, FullScale dB.
inline constexpr int SweepPlotHeight = SweepFrameBottom - SweepFrameTop;
// Where every drop line ends, one pixel above the frame's bottom line.
inline constexpr int SweepDropFoot = SweepFrameBottom - 1;

// The frequency axis: 0 Hz at SweepGridLeft, a minor tick every kHz up to SweepAxisKHz, a
// major tick with its label every SweepMajorTickKHz.
inline constexpr int SweepAxisKHz = 10;
inline constexpr int SweepMajorTickKHz = 5;
inline constexpr int SweepMinorTickBottom = 204;
inline constexpr int SweepMajorTickBottom = 208;
inline constexpr int SweepTickLabelOffset = 5;
inline constexpr int SweepTickLabelTop = 208;
inline constexpr int SweepTitleLeft = 195;
inline constexpr int SweepTitleTop = 225;
inline constexpr const char* SweepAxisTitle = "Frequency (kHz)";

inline constexpr int SweepHeaderLeft = 15;
inline constexpr int SweepHeaderTop = 5;

// The response line starts at the foot of this frequency, the first step's.
inline constexpr double SweepLineStartHz = 250.0;
// The first entry drawn as a point and scanned for the full scale.
inline constexpr int FirstPlottedEntry = 2;

// Pixels per kHz: the spectrum plot's unzoomed scale, one pixel per ten bins.
double SweepPlotXScale(double binWidth);

// The level at the top of the frame: the largest reading of entries 2 to 300, empty entries
// included (0 if none is above 0), or resultPlotScale when it is above 0 (Absolute).
double SweepFullScale(const analysis::SweepResultTable& results, double resultPlotScale);

// "Max:   Spec.Amp:", the full scale, "dB   Vert.Div: ", a tenth of it, "dB"; both numbers by
// RealToText.
std::string SweepPlotHeader(double fullScale);

// Coordinates are 64-bit and points are not clipped to the frame: the canvas shows exactly the
// visible part of a line to a far point. A coordinate beyond the canvas's limit is taken at it.

// 15 + round(frequency / 1000 * xScale).
std::int64_t SweepPlotX(double frequency, double xScale);

// 200 - round(trunc(level) * 180 / fullScale): levels are truncated to whole dB. Empty when
// fullScale is not above 0, for there is no scale to draw on, and for a level that is not a
// number.
std::optional<std::int64_t> SweepPlotY(double level, double fullScale);

struct SweepPlotPoint {
  std::int64_t x = 0, y = 0;
  friend bool operator==(const SweepPlotPoint&, const SweepPlotPoint&) = default;
};

// The points of entries 2 to 300 in order, leaving out empty entries and those without a
// reading; none without a scale.
std::vector<SweepPlotPoint> SweepPlotPoints(const analysis::SweepResultTable& results,
                                            double xScale, double fullScale);

struct SweepPlotData {
  const analysis::SweepResultTable& results;
  // The spectrum's bin width, which sets the frequency axis's scale.
  double binWidth;
  // ResultPlotScale: the full scale when above 0, otherwise the largest reading.
  double resultPlotScale;
  // The colour the texts stand on.
  TColor background;
};

// Draws the result plot without erasing first.
void DrawSweepPlot(TCanvas& canvas, const SweepPlotData& plot);
