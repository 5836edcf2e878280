// A timer ticking on the window thread; ticks do not pile up while a handler runs.
#pragma once

#include "platform/Events.h"

class QTimer;
class TForm;

// The QTimer belongs to the form's window, which deletes it when it ends, after the TTimer that
// points to it.
class TTimer {
 public:
  TTimer(TForm& owner, int intervalMs, bool enabled);
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const;
  // An interval of 0 stops the timer.
  void SetInterval(int ms);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  TNotifyEvent OnTimer;

 private:
  void Update();

  QTimer* timer_;
  int interval_;
  bool enabled_;
};
