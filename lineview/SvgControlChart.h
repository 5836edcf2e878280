// An individuals control chart: one value per run in the runs' order, the centre line and the
// control limits at ±3 sigma from a baseline, the point's own limits, and each value beyond the
// control limits marked. Also draws a plain series over time (the calibrator checks' offsets)
// when it is given no centre.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lineview/SvgPlot.h"

namespace lineview {

struct ControlChart {
  std::vector<double> values;       // finite, in order
  std::vector<std::string> labels;  // one per value: what its title names (a serial, a time)
  std::optional<double> centre;
  std::optional<double> lowerControl;
  std::optional<double> upperControl;
  std::optional<double> lowerLimit;  // the point's limits, drawn as dashed lines
  std::optional<double> upperLimit;
  // The values [baselineFirst, baselineEnd) the centre and control limits come from, shaded.
  std::size_t baselineFirst = 0;
  std::size_t baselineEnd = 0;
  std::string unit;
  std::string title;
};

// The value scale of the chart: PaddedRange of the values, the lines and the limits, from the
// frame's bottom up to its top.
SvgScale ControlChartScale(const SvgFrame& frame, const ControlChart& chart);
// The x of value i of n: the middle of its slot of (right - left) / n.
double ControlChartX(const SvgFrame& frame, std::size_t i, std::size_t n);

// Each value is a circle of class "value" (within the control limits) or "value beyond",
// at ControlChartX, ControlChartScale; the lines are of class "centre", "control" and "limit".
std::string ControlChartSvg(const ControlChart& chart, const SvgFrame& frame = {});

}  // namespace lineview
