// A mask from good units' levels: mean, k deviations, the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/Sweep.h"
#include "station/Mask.h"

namespace {

TEST(MakeMask, IsTheMeanWithKDeviationsAtLeastTheFloor) {
  // Three units: at every frequency i the levels 80 + i, 81 + i, 83 + i: mean 81.333 + i,
  // deviation sqrt((1.778 + 0.111 + 2.778) / 2) = sqrt(7/3).
  std::vector<std::vector<double>> units(3);
  const double offsets[] = {0.0, 1.0, 3.0};
  for (std::size_t u = 0; u < units.size(); ++u)
    for (std::size_t i = 0; i < analysis::SweepFrequencies.size(); ++i)
      units[u].push_back(80.0 + offsets[u] + static_cast<double>(i));
  const double deviation = std::sqrt(7.0 / 3.0);

  const station::ReferenceCurve wide = station::MakeMask(units, 2.0, 0.5);
  const station::ReferenceCurve floored = station::MakeMask(units, 2.0, 4.0);
  ASSERT_EQ(wide.points.size(), analysis::SweepFrequencies.size());
  for (std::size_t i = 0; i < wide.points.size(); ++i) {
    EXPECT_EQ(wide.points[i].frequencyHz, analysis::SweepFrequencies[i]);
    EXPECT_NEAR(wide.points[i].levelDbSpl, 80.0 + 4.0 / 3.0 + static_cast<double>(i), 1e-12);
    EXPECT_NEAR(*wide.points[i].toleranceDb, 2.0 * deviation, 1e-12);
    EXPECT_EQ(*floored.points[i].toleranceDb, 4.0);
  }
  EXPECT_THROW(station::MakeMask({units[0]}, 2.0, 0.5), std::invalid_argument);
}

}  // namespace
