#include "platform/Events.h"

#include <exception>

#include "platform/Dialogs.h"

namespace platform {

void RunHandler(const std::function<void()>& handler) noexcept {
  try {
    try {
      handler();
    } catch (const std::exception& error) {
      ShowMessage(error.what());
    } catch (...) {
      ShowMessage("Unknown error");
    }
  } catch (...) {
    // The box itself failed; nothing is left to tell the user with.
  }
}

}  // namespace platform
