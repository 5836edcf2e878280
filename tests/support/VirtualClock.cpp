/*
 * Pauses asked of the platform are only noted, in milliseconds, and their sum stands for elapsed
 * time.
 */
#include "tests/support/VirtualClock.h"

#include <numeric>

#include "platform/System.h"

VirtualClock::VirtualClock() {
  platform::SetSleepHandler([this](int ms) { pauses_.push_back(ms); });
}
VirtualClock::~VirtualClock() { platform::SetSleepHandler({}); }
int VirtualClock::Elapsed() const { return std::accumulate(pauses_.begin(), pauses_.end(), 0); }
