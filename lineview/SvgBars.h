// Horizontal bars, one per labelled count, in the order given: the Pareto of failing steps and
// points, each bar linking to its page.
#pragma once

#include <string>
#include <vector>

#include "lineview/SvgPlot.h"

namespace lineview {

struct Bar {
  std::string label;
  double value = 0.0;
  std::string link;  // empty: no link
};

inline constexpr double BarHeight = 22.0;

// Each bar is a rect of class "bar" of width proportional to its value, with its label (escaped)
// and its value as texts; the picture is as high as its bars need.
std::string BarsSvg(const std::vector<Bar>& bars, const std::string& title);

}  // namespace lineview
