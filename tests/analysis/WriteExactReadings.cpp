// Writes the table ExactReadings.inc that the exact readings test compares with. After a change
// to the analysis that is meant to change its numbers, run it in the Linux build and commit the
// result:
//   build/bin/analysis_write_exact_readings > tests/analysis/ExactReadings.inc
#include <iostream>

#include "tests/analysis/FixedRecording.h"

int main() {
  std::cout << "// The fixed recording's readings on Linux (x86_64, GCC, glibc), written by\n"
               "// tests/analysis/WriteExactReadings.cpp; do not edit.\n";
  fixedrecording::WriteReadings(fixedrecording::ReadFixedRecording(), std::cout);
  return std::cout ? 0 : 1;
}
