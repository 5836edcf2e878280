// Where the HTML report's plot of a sweep puts a point: a logarithmic frequency axis and a level
// axis that holds the measured curve and its mask. Pure geometry, so that a test can work out
// where a point must be drawn.
#pragma once

#include <utility>
#include <vector>

#include "station/Results.h"

namespace station {

// The picture and its plot area, in SVG user units (pixels at 100 %).
struct PlotFrame {
  double width = 640.0;
  double height = 320.0;
  double left = 60.0;    // the plot area's left edge
  double right = 620.0;  // its right edge
  double top = 20.0;
  double bottom = 280.0;
  // The frequency axis, at its left and right edges.
  double lowestHz = 200.0;
  double highestHz = 12500.0;
};

// The level axis: lowestDb at the bottom, highestDb at the top.
struct LevelAxis {
  double lowestDb = 0.0;
  double highestDb = 0.0;
};

// The step between the level axis's grid lines, which its ends fall on.
inline constexpr double LevelGridDb = 5.0;
// Room above and below the highest and lowest of the curve and mask.
inline constexpr double LevelRoomDb = 3.0;

// How far beyond the means a limit widens the axis: a limit further off is drawn at the plot's
// edge, so that a mask of any width gives a plot of the same size.
inline constexpr double LimitReachDb = 40.0;

// From the lowest to the highest finite mean and limit of the points, widened by LevelRoomDb on
// each side and out to multiples of LevelGridDb. Means count within +/- MostLevelDb, limits
// within LimitReachDb of the means (within +/- MostLevelDb when no mean is finite): the axis
// spans a bounded number of grid lines whatever the values.
LevelAxis LevelAxisOf(const std::vector<PointResult>& points);

// left + (right - left) * log(f / lowestHz) / log(highestHz / lowestHz), within left to right
double PlotX(const PlotFrame& frame, double frequencyHz);
// bottom - (bottom - top) * (level - lowestDb) / (highestDb - lowestDb), within top to bottom
double PlotY(const PlotFrame& frame, const LevelAxis& axis, double levelDb);

// The frequencies the frequency axis is labelled at.
inline constexpr double AxisFrequencies[] = {250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0};

// A place in the picture: x, y.
using PlotPlace = std::pair<double, double>;

// The mask as a band: along the points' upper limits, back along their lower ones.
std::vector<PlotPlace> MaskBand(const PlotFrame& frame, const LevelAxis& axis,
                                const std::vector<PointResult>& points);
// The measured curve: the points' finite means, in their order.
std::vector<PlotPlace> MeasuredCurve(const PlotFrame& frame, const LevelAxis& axis,
                                     const std::vector<PointResult>& points);

}  // namespace station
