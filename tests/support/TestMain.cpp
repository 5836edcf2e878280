// Runs the tests inside an application of the window layer, on Qt's offscreen platform unless
// a display is chosen.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "platform/Forms.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv, "Quorva tests");
  return RUN_ALL_TESTS();
}
