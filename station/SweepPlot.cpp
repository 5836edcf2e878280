/*
 * Turns a sweep's points into places in a picture. LevelAxisOf fixes the level axis from all the
 * points; PlotX and PlotY then map one frequency and one level into the frame, and MaskBand and
 * MeasuredCurve send the points through both. An axis passed in needs two different ends, because
 * PlotY divides by their distance.
 */
#include "station/SweepPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "station/LevelBounds.h"

namespace station {

namespace {

// The lowest and highest of the levels given, each first held within `low` to `high`.
class Span {
 public:
  Span(double low, double high) : low_(low), high_(high) {}
  void Include(std::optional<double> level) {
    if (!level || std::isnan(*level)) return;
    const double held = std::clamp(*level, low_, high_);
    lowest_ = std::min(lowest_, held);
    highest_ = std::max(highest_, held);
  }
  bool Empty() const { return lowest_ > highest_; }
  double Lowest() const { return lowest_; }
  double Highest() const { return highest_; }

 private:
  double low_;
  double high_;
  // The ends start the wrong way round, which is what Empty tests; the first level included then
  // replaces both.
  double lowest_ = std::numeric_limits<double>::infinity();
  double highest_ = -std::numeric_limits<double>::infinity();
};

}  // namespace

LevelAxis LevelAxisOf(const std::vector<PointResult>& points) {
  Span means(-MostLevelDb, MostLevelDb);
  for (const PointResult& point : points) means.Include(point.statistics.mean);
  // The means are gathered first because they decide how far limits count: means from 60 to 80 dB
  // hold every limit within 20 to 120 dB.
  Span all = means.Empty() ? Span(-MostLevelDb, MostLevelDb)
                           : Span(means.Lowest() - LimitReachDb, means.Highest() + LimitReachDb);
  for (const PointResult& point : points) {
    all.Include(point.statistics.mean);
    all.Include(point.limits.lower);
    all.Include(point.limits.upper);
  }
  const double lowest = all.Empty() ? 0.0 : all.Lowest();
  const double highest = all.Empty() ? 0.0 : all.Highest();
  // The room is added before rounding outward: levels from 62 to 81 dB become 59 to 84, then an
  // axis from 55 to 85. With no level at all it runs from -5 to 5, so its ends still differ.
  return {std::floor((lowest - LevelRoomDb) / LevelGridDb) * LevelGridDb,
          std::ceil((highest + LevelRoomDb) / LevelGridDb) * LevelGridDb};
}

double PlotX(const PlotFrame& frame, double frequencyHz) {
  const double x = frame.left + (frame.right - frame.left) *
                                    std::log(frequencyHz / frame.lowestHz) /
                                    std::log(frame.highestHz / frame.lowestHz);
  return std::clamp(x, frame.left, frame.right);
}

double PlotY(const PlotFrame& frame, const LevelAxis& axis, double levelDb) {
  // SVG's y grows downward, hence the subtraction from the bottom: on an axis from 55 to 85 dB in
  // the default frame, 70 dB lies at 280 - 260 * 0.5 = 150.
  const double y = frame.bottom - (frame.bottom - frame.top) * (levelDb - axis.lowestDb) /
                                      (axis.highestDb - axis.lowestDb);
  return std::clamp(y, frame.top, frame.bottom);
}

std::vector<PlotPlace> MaskBand(const PlotFrame& frame, const LevelAxis& axis,
                                const std::vector<PointResult>& points) {
  std::vector<PlotPlace> band;
  for (const PointResult& p : points)
    if (p.limits.upper)
      band.emplace_back(PlotX(frame, p.frequencyHz), PlotY(frame, axis, *p.limits.upper));
  // Walking the lower limits backwards keeps the outline from crossing itself.
  for (auto p = points.rbegin(); p != points.rend(); ++p)
    if (p->limits.lower)
      band.emplace_back(PlotX(frame, p->frequencyHz), PlotY(frame, axis, *p->limits.lower));
  return band;
}

std::vector<PlotPlace> MeasuredCurve(const PlotFrame& frame, const LevelAxis& axis,
                                     const std::vector<PointResult>& points) {
  std::vector<PlotPlace> curve;
  for (const PointResult& p : points)
    if (std::isfinite(p.statistics.mean))
      curve.emplace_back(PlotX(frame, p.frequencyHz), PlotY(frame, axis, p.statistics.mean));
  return curve;
}

}  // namespace station
