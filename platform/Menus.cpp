/*
 * Builds a form's menus from Qt actions: each item adds one to the menu bar or its parent's
 * submenu, and choosing it runs OnClick through RunHandler, which keeps exceptions out of Qt's
 * event loop.
 */
#include "platform/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/Forms.h"
#include "platform/QtBridge.h"

using platform::FromQString;
using platform::RunHandler;
using platform::ToQString;

namespace {
constexpr const char* SeparatorCaption = "-";
}

TMainMenu::TMainMenu(TForm& form) : bar_(new QMenuBar(form.Widget())) { form.AttachMenuBar(bar_); }

TMenuItem::TMenuItem(TMainMenu& menu, const std::string& caption)
    : action_(new QAction(menu.MenuBar())) {
  menu.MenuBar()->addAction(action_);
  Initialize(caption);
}

TMenuItem::TMenuItem(TMenuItem& parent, const std::string& caption)
    : action_(new QAction(parent.Submenu())) {
  parent.Submenu()->addAction(action_);
  Initialize(caption);
}

void TMenuItem::Initialize(const std::string& caption) {
  SetCaption(caption);
  // OnClick is read at each trigger, so it may be assigned after construction.
  QObject::connect(action_, &QAction::triggered, [this] {
    if (OnClick) RunHandler(OnClick);
  });
}

std::string TMenuItem::Caption() const {
  return action_->isSeparator() ? SeparatorCaption : FromQString(action_->text());
}

void TMenuItem::SetCaption(const std::string& caption) {
  action_->setSeparator(caption == SeparatorCaption);
  if (!action_->isSeparator()) action_->setText(ToQString(caption));
}

void TMenuItem::Click() {
  if (OnClick) OnClick();
}

QMenu* TMenuItem::Submenu() {
  // Made for the first child only, so an item without children stays a plain action.
  if (submenu_ == nullptr) {
    // The action's parent is the menu bar or the enclosing submenu, which thus owns the new menu.
    submenu_ = new QMenu(qobject_cast<QWidget*>(action_->parent()));
    action_->setMenu(submenu_);
  }
  return submenu_;
}
