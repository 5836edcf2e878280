/*
 * Places an SVG plot: LevelAxisOf fixes the level range from a sweep's points, and PlotX and PlotY
 * turn a frequency or level into pixels.
 */
#include "station/SweepPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace station {

// Levels of 71 to 94 dB give 65 to 100. With no finite level the axis runs from -5 to 5, so PlotY
// does not divide by zero.
LevelAxis LevelAxisOf(const std::vector<PointResult>& points) {
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  const auto include = [&](std::optional<double> level) {
    if (!level || !std::isfinite(*level)) return;
    lowest = std::min(lowest, *level);
    highest = std::max(highest, *level);
  };
  for (const PointResult& point : points) {
    include(point.statistics.mean);
    include(point.limits.lower);
    include(point.limits.upper);
  }
  if (lowest > highest) lowest = highest = 0.0;
  return {std::floor((lowest - LevelRoomDb) / LevelGridDb) * LevelGridDb,
          std::ceil((highest + LevelRoomDb) / LevelGridDb) * LevelGridDb};
}

// With the default frame 200 Hz lands on 60 and 12500 Hz on 620; frequencyHz must be above 0.
double PlotX(const PlotFrame& frame, double frequencyHz) {
  return frame.left + (frame.right - frame.left) * std::log(frequencyHz / frame.lowestHz) /
                          std::log(frame.highestHz / frame.lowestHz);
}

double PlotY(const PlotFrame& frame, const LevelAxis& axis, double levelDb) {
  return frame.bottom -
         (frame.bottom - frame.top) * (levelDb - axis.lowestDb) / (axis.highestDb - axis.lowestDb);
}

}  // namespace station
