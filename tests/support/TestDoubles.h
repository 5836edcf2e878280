// Stand-ins for the message box and the file-open dialog, put in place for the lifetime of the
// object; and the virtual clock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "tests/support/VirtualClock.h"

// Records every message box; while a box is "open" it may run `whileOpen` (to let events in).
class MessageRecorder {
 public:
  explicit MessageRecorder(std::function<void()> whileOpen = {});
  ~MessageRecorder();
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
  std::function<void()> whileOpen_;
};

// Answers the file-open dialog with `choice` (empty: cancel) and keeps the requests.
class DialogChooser {
 public:
  explicit DialogChooser(std::optional<std::string> choice);
  ~DialogChooser();
  const std::vector<platform::TOpenDialogRequest>& Requests() const { return requests_; }

 private:
  std::optional<std::string> choice_;
  std::vector<platform::TOpenDialogRequest> requests_;
};
