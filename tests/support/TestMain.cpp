// Runs the tests inside an application of the window layer, on Qt's offscreen platform unless
// a display is chosen, with the canvases keeping the texts they are given.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "platform/Canvas.h"
#include "platform/Forms.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv, "Quorva tests");
  TCanvas::KeepTextJournals(true);
  return RUN_ALL_TESTS();
}
