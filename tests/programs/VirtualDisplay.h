// A virtual X display of its own (Xvfb) for a test that runs programs in real windows.
#pragma once

#include <QProcess>
#include <QString>

namespace programs {

class VirtualDisplay {
 public:
  // Starts Xvfb on a display number it picks itself; Name() is empty if that failed.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", the value of DISPLAY for programs on it.
  const QString& Name() const { return name_; }

 private:
  QProcess server_;
  QString name_;
};

}  // namespace programs
