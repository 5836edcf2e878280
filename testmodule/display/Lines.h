// A line drawn from one point to another with the canvas's pen, which it leaves at the end.
#pragma once

#include <cstdint>

#include "platform/Canvas.h"

inline void DrawLine(TCanvas& canvas, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                     std::int64_t y1) {
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}
