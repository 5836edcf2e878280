// A form's main menu and its items. A caption "-" makes a separator; "&" marks the
// accelerator and "&&" shows one "&". An item that gets items of its own is a submenu.
#pragma once

#include <string>

#include "platform/Events.h"

class QAction;
class QMenu;
class QMenuBar;
class TForm;

// The menu bar, its menus and actions belong to the form's window, which deletes them when it
// ends; the items only point to them, and end before the window does.
class TMainMenu {
 public:
  explicit TMainMenu(TForm& form);
  TMainMenu(const TMainMenu&) = delete;
  TMainMenu& operator=(const TMainMenu&) = delete;
  QMenuBar* MenuBar() const { return bar_; }

 private:
  QMenuBar* bar_;
};

class TMenuItem {
 public:
  TMenuItem(TMainMenu& menu, const std::string& caption);
  TMenuItem(TMenuItem& parent, const std::string& caption);
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Runs the click handler exactly as choosing the item does.
  void Click();
  TNotifyEvent OnClick;

  QAction* Action() const { return action_; }

 private:
  // The caption, and choosing the item runs OnClick.
  void Initialize(const std::string& caption);
  QMenu* Submenu();

  QAction* action_;
  QMenu* submenu_ = nullptr;
};
