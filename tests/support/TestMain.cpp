// Runs the tests inside an application of the window layer, on Qt's offscreen platform unless
// a display is chosen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Forms.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv, "Quorva tests");
  return RUN_ALL_TESTS();
}
