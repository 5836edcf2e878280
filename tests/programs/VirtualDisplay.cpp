#include "tests/programs/VirtualDisplay.h"

#include <QStringList>

#include "tests/programs/BuiltPrograms.h"

namespace programs {

VirtualDisplay::VirtualDisplay() {
  // -displayfd 1: the server picks a free display and writes its number to standard output once
  // it accepts connections.
  server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  if (!server_.waitForStarted()) return;
  QByteArray number;
  while (!number.endsWith('\n') && server_.waitForReadyRead(StartUpMs))
    number += server_.readAllStandardOutput();
  if (number.trimmed().isEmpty()) return;
  name_ = ":" + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
  if (!server_.waitForFinished()) server_.kill();
  server_.waitForFinished();
}

}  // namespace programs
