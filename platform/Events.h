// How handlers run: an exception never crosses the event loop.
#pragma once

#include <functional>

namespace platform {

// Runs handler; an exception escaping it is shown in a message box and the program goes on.
void RunHandler(const std::function<void()>& handler) noexcept;

}  // namespace platform

using TNotifyEvent = std::function<void()>;
using TMouseEvent = std::function<void(int x, int y)>;
