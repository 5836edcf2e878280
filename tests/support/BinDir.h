// Where the built programs, the simulated device and its program files lie: beside the tests.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/System.h"

// QUORVA_TEST_BIN_DIR when set, else the running test's own folder.
inline std::filesystem::path TestBinDir() {
  const char* dir = std::getenv("QUORVA_TEST_BIN_DIR");
  return dir != nullptr ? std::filesystem::path(dir)
                        : std::filesystem::path(platform::ProgramFolder());
}
