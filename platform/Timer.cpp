#include "platform/Timer.h"

#include <QTimer>
#include <QWidget>

#include "platform/Forms.h"

TTimer::TTimer(TForm& owner, int intervalMs, bool enabled)
    : timer_(new QTimer(owner.Widget())), interval_(intervalMs), enabled_(enabled) {
  QObject::connect(timer_, &QTimer::timeout, [this] {
    if (OnTimer) platform::RunHandler(OnTimer);
  });
  Update();
}

int TTimer::Interval() const { return interval_; }
bool TTimer::Enabled() const { return enabled_; }

void TTimer::SetInterval(int ms) {
  interval_ = ms;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::Update() {
  if (enabled_ && interval_ > 0) {
    // Starting a running QTimer begins its interval anew, so setting even an unchanged value
    // postpones the next tick.
    timer_->start(interval_);
  } else {
    timer_->stop();
  }
}
