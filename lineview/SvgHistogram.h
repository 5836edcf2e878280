// A histogram of a point's values against its limits (or of the runs' durations, without
// limits): equal bins from the lowest to the highest of the values and the limits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lineview/SvgPlot.h"

namespace lineview {

struct Histogram {
  std::vector<double> values;  // those not finite are left out
  std::optional<double> lowerLimit;
  std::optional<double> upperLimit;
  std::string unit;
  std::string title;
  // How many runs each value stands for, in the values' order; empty: one each.
  std::vector<std::size_t> counts = {};
};

struct HistogramBins {
  double low = 0.0;  // the first bin's lower edge
  double width = 1.0;
  std::vector<std::size_t> counts;  // a value on an edge goes to the bin above it; the highest
                                    // value to the last bin
};

// The square root of the values' count bins, from 5 to 30, over PaddedRange of the values and
// the limits; but when the values and limits are whole numbers (seconds, counts) spanning at most
// 30, a bin of width 1 about each of them.
HistogramBins BinsOf(const Histogram& histogram);

// Each bin is a rect of class "bin" with a data-count attribute; the limits are lines of class
// "limit".
std::string HistogramSvg(const Histogram& histogram, const SvgFrame& frame = {});

}  // namespace lineview
