// The modal message box and the file-open dialog, each with a stand-in for tests.
#pragma once

#include <functional>
#include <optional>
#include <string>

class TForm;

// A modal box with the text and an OK button, titled with the program's name. It runs a nested
// event loop, so timer ticks still arrive while it is open.
void ShowMessage(const std::string& text);

namespace platform {

// Tests put a recorder here; an empty handler restores the real box.
void SetMessageBoxHandler(std::function<void(const std::string& text)> handler);

// What the dialog is asked to show: the filter's description and pattern ("*.OUT|*.OUT").
struct TOpenDialogRequest {
  std::string description;
  std::string pattern;
};

}  // namespace platform

class TOpenDialog {
 public:
  explicit TOpenDialog(TForm& owner);
  std::string Filter;
  // Shows the dialog; true when the user chose a file, whose full path is then FileName.
  bool Execute();
  std::string FileName;

 private:
  TForm& owner_;
};

namespace platform {

// Tests put a chooser here (empty result: cancelled); an empty handler restores the dialog.
void SetOpenDialogHandler(
    std::function<std::optional<std::string>(const TOpenDialogRequest&)> handler);

// Patterns are matched without regard to case, as on Windows: "*.OUT" becomes
// "*.[oO][uU][tT]".
std::string CaseInsensitivePattern(const std::string& pattern);

}  // namespace platform
