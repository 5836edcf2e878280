/*
 * Shows the message box and the file-open dialog, each through a replaceable handler or, when none
 * is set, a real Qt dialog. Both paths run inside a TModalScope, so a handler sees the same modal
 * state as the dialog would. Execute turns Filter into a request and stores the result in
 * FileName.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <cctype>

#include "platform/Forms.h"
#include "platform/QtBridge.h"

using platform::FromQString;
using platform::TModalScope;
using platform::TOpenDialogRequest;
using platform::ToQString;

namespace {

// A function-local static is created on first use, so it is ready even during another file's
// static initialisation.
std::function<void(const std::string&)>& MessageBoxHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

std::function<std::optional<std::string>(const TOpenDialogRequest&)>& OpenDialogHandler() {
  static std::function<std::optional<std::string>(const TOpenDialogRequest&)> handler;
  return handler;
}

// "description|pattern"; a filter without a bar is its own description.
TOpenDialogRequest ParseFilter(const std::string& filter) {
  const std::size_t bar = filter.find('|');
  if (bar == std::string::npos) return {filter, filter};
  // Only the first pair is used. "Out|*.OUT|All|*.*" has bars at 3 and 9, so the pattern is 9 - 3
  // - 1 = 5 characters, "*.OUT".
  const std::size_t next = filter.find('|', bar + 1);
  return {filter.substr(0, bar),
          filter.substr(bar + 1, next == std::string::npos ? next : next - bar - 1)};
}

}  // namespace

void ShowMessage(const std::string& text) {
  const TModalScope modal;
  if (MessageBoxHandler()) {
    MessageBoxHandler()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, ToQString(Application().Title()), ToQString(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

void platform::SetMessageBoxHandler(std::function<void(const std::string& text)> handler) {
  MessageBoxHandler() = std::move(handler);
}

TOpenDialog::TOpenDialog(TForm& owner) : owner_(owner) {}

bool TOpenDialog::Execute() {
  const TOpenDialogRequest request = ParseFilter(Filter);
  std::optional<std::string> chosen;
  const TModalScope modal;
  if (OpenDialogHandler()) {
    chosen = OpenDialogHandler()(request);
  } else {
    QFileDialog dialog(owner_.Widget());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Shows the description alone, hiding the bracketed pattern that CaseInsensitivePattern
    // produces.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(ToQString(request.description + " (" +
                                   platform::CaseInsensitivePattern(request.pattern) + ")"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = FromQString(QDir::toNativeSeparators(dialog.selectedFiles().front()));
  }
  // A cancelled dialog leaves the previous FileName in place.
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

void platform::SetOpenDialogHandler(
    std::function<std::optional<std::string>(const TOpenDialogRequest&)> handler) {
  OpenDialogHandler() = std::move(handler);
}

std::string platform::CaseInsensitivePattern(const std::string& pattern) {
  std::string result;
  for (const char c : pattern) {
    // std::isalpha is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      result += '[';
      result += static_cast<char>(std::tolower(u));
      result += static_cast<char>(std::toupper(u));
      result += ']';
    } else {
      result += c;
    }
  }
  return result;
}
