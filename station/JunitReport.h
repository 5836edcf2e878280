// The run as JUnit XML, which the test systems and CI servers of a factory read: one test suite
// for the run, one test case per step, one failure per failing point.
#pragma once

#include <string>

#include "station/Results.h"

namespace station {

std::string JunitXml(const RunResult& run);

}  // namespace station
