// A unit's earlier attempts as the store keeps them, shown as soon as its serial is scanned, so
// that a unit tested again is seen to be.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace stationwindow {

struct Attempt {
  std::int32_t number = 0;  // from 1, in the order of their starts
  std::string startUtc;
  std::string station;
  std::string operatorName;
  std::string outcome;  // as `results list` names it: PASS, FAIL, INCOMPLETE
};

// The runs of one serial, ordered by their start, as the store lists them; latest first.
std::vector<Attempt> AttemptsOf(const std::vector<store::RunSummary>& runs);

}  // namespace stationwindow
