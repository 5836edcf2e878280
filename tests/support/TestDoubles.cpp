/*
 * Each constructor installs a platform handler that captures `this`, and the destructor sets an
 * empty one instead of restoring an earlier one, so the lifetimes of two recorders or two choosers
 * must not overlap.
 */
#include "tests/support/TestDoubles.h"

MessageRecorder::MessageRecorder(std::function<void()> whileOpen)
    : whileOpen_(std::move(whileOpen)) {
  platform::SetMessageBoxHandler([this](const std::string& text) {
    messages_.push_back(text);
    if (whileOpen_) whileOpen_();
  });
}
MessageRecorder::~MessageRecorder() { platform::SetMessageBoxHandler({}); }

DialogChooser::DialogChooser(std::optional<std::string> choice) : choice_(std::move(choice)) {
  platform::SetOpenDialogHandler([this](const platform::TOpenDialogRequest& request) {
    requests_.push_back(request);
    return choice_;
  });
}
DialogChooser::~DialogChooser() { platform::SetOpenDialogHandler({}); }
