// The run as JUnit XML, which the test systems and CI servers of a factory read, valid against
// the published JUnit schema (Apache Ant's, which Jenkins and GitLab read): one test suite for the
// run, one test case per step with its time, one failure per failing step naming each of its
// failing points, and a skipped test case for each step a stopped run did not measure.
#pragma once

#include <string>

#include "station/Results.h"

namespace station {

std::string JunitXml(const RunResult& run);

}  // namespace station
