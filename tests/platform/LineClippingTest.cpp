// Lines whose ends lie outside the image: the canvas clips them before it walks them, and what
// shows is exactly what the whole walk would have covered inside the image.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "platform/Forms.h"

namespace {

constexpr int SheetWidth = 64, SheetHeight = 48;

class Sheet : public TForm {
 public:
  Sheet() : TForm({"Sheet", SheetWidth, SheetHeight, true, false, clBtnFace, {"System", 13}}) {}
};

using Pixels = std::set<std::pair<std::int64_t, std::int64_t>>;

// The plain walk, pixel by pixel from the start to one short of the end, keeping those inside
// the sheet: what the canvas must show.
Pixels PlainWalk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  Pixels inside;
  const std::int64_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const std::int64_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  std::int64_t error = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (x0 >= 0 && x0 < SheetWidth && y0 >= 0 && y0 < SheetHeight) inside.insert({x0, y0});
    const std::int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
  return inside;
}

Pixels Drawn(const TCanvas& c) {
  Pixels drawn;
  for (int y = 0; y < SheetHeight; ++y)
    for (int x = 0; x < SheetWidth; ++x)
      if (c.Pixel(x, y) == clBlack) drawn.insert({x, y});
  return drawn;
}

Pixels DrawLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Pen.color = clBlack;
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
  return Drawn(c);
}

}  // namespace

TEST(LineClipping, EveryLineShowsThePixelsOfItsWholeWalkInsideTheImage) {
  // Ends inside, beside and far beyond the sheet on every side, in every direction and slope.
  std::mt19937_64 random(20240611);
  for (const std::int64_t reach : {std::int64_t{80}, std::int64_t{400}, std::int64_t{30000}}) {
    std::uniform_int_distribution<std::int64_t> coordinate(-reach, reach);
    for (int line = 0; line < 400; ++line) {
      const std::int64_t x0 = coordinate(random), y0 = coordinate(random);
      const std::int64_t x1 = coordinate(random), y1 = coordinate(random);
      ASSERT_EQ(DrawLine(x0, y0, x1, y1), PlainWalk(x0, y0, x1, y1))
          << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    }
  }
}

struct FarLineCase {
  const char* name;
  std::int64_t x0, y0, x1, y1;
};

class FarLines : public testing::TestWithParam<FarLineCase> {};

// A line to a point millions of pixels away, or as far as the canvas reaches, is drawn at once
// as its visible part, the same as the plain walk of a line of the same course within reach.
TEST_P(FarLines, ShowTheCourseOfTheWholeLine) {
  const FarLineCase& c = GetParam();
  // The same course scaled down to ends a few hundred pixels away, outside the sheet: with an exact
  // ratio of the two scales the pixels inside are the same.
  constexpr std::int64_t Down = std::int64_t{1} << 48;
  const auto near = [](std::int64_t v, std::int64_t centre) {
    return std::abs(v - centre) > 1000 ? centre + (v - centre) / Down : v;
  };
  const std::int64_t cx = 20, cy = 20;
  EXPECT_EQ(DrawLine(c.x0, c.y0, c.x1, c.y1),
            PlainWalk(near(c.x0, cx), near(c.y0, cy), near(c.x1, cx), near(c.y1, cy)));
  EXPECT_FALSE(DrawLine(c.x0, c.y0, c.x1, c.y1).empty());
}

constexpr std::int64_t Far = std::int64_t{1} << 56;

INSTANTIATE_TEST_SUITE_P(
    Cases, FarLines,
    testing::Values(
        // From inside, straight up and down, and steeply to the side.
        FarLineCase{"Up", 20, 20, 20, 20 - 15 * Far}, FarLineCase{"Down", 20, 20, 20, 20 + 7 * Far},
        FarLineCase{"SteepRight", 20, 20, 20 + 3 * Far, 20 + 14 * Far},
        FarLineCase{"HalfSlope", 20, 20, 20 + 2 * Far, 20 + Far},
        FarLineCase{"ShallowLeft", 20, 20, 20 - 9 * Far, 20 + 2 * Far},
        // Into the sheet from far away, and across it between two far points.
        FarLineCase{"FromFarAbove", 20 - Far, 20 - 3 * Far, 20, 20},
        FarLineCase{"AcrossFromAboveToBelow", 20 - Far, 20 - 2 * Far, 20 + Far, 20 + 2 * Far},
        FarLineCase{"AcrossFromLeftToRight", 20 - 5 * Far, 20 + Far, 20 + 5 * Far, 20 - Far}),
    [](const testing::TestParamInfo<FarLineCase>& info) { return std::string(info.param.name); });

TEST(LineClipping, CoordinatesBeyondTheLimitAreTakenAtTheLimit) {
  constexpr std::int64_t Limit = TCanvas::LineCoordinateLimit;
  constexpr std::int64_t Beyond = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(DrawLine(10, 10, 10, Beyond), DrawLine(10, 10, 10, Limit));
  EXPECT_EQ(DrawLine(-Beyond, -Beyond, 10, 10), DrawLine(-Limit, -Limit, 10, 10));
  EXPECT_EQ(DrawLine(10, 10, 10, Beyond), PlainWalk(10, 10, 10, 100));

  // The pen stays where the clamped line ended.
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Pen.color = clBlack;
  c.MoveTo(5, Beyond);
  c.LineTo(5, 5);
  c.LineTo(5, Beyond);
  EXPECT_EQ(Drawn(c), PlainWalk(5, 5, 5, 100));
}

TEST(LineClipping, ALineThatMissesTheImageDrawsNothing) {
  EXPECT_TRUE(DrawLine(-Far, -5, Far, -5).empty());
  EXPECT_TRUE(DrawLine(-Far, -Far, Far, -Far + 10).empty());
  EXPECT_TRUE(DrawLine(SheetWidth + 100, -Far, SheetWidth + 100, Far).empty());
  // It passes beside the corner.
  EXPECT_TRUE(DrawLine(-10, 5, 5, -10).empty());
}
