// The limits a plan sets on one quantity of a step: its bounds and its repeats' spread.
#pragma once

#include <optional>

#include "station/Results.h"

namespace station {

// The limits of one quantity: its lower and upper bounds on the mean of the readings, and the
// largest standard deviation of the readings that still passes.
struct QuantityLimits {
  Limits limits;
  std::optional<double> standardDeviation;
};

}  // namespace station
