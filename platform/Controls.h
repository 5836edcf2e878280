// The controls of a form, named after the VCL's, the programs' original framework. Positions are
// left, top, width and height within the parent. Setting a text, a check state or a scroll-bar
// position from code raises the same change event as the user's action; setting the value a control
// already holds raises none.
#pragma once

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Graphics.h"

class QWidget;

// Ownership: a control owns its widget and deletes it, although the widget's Qt parent (the
// form's client area or a panel) would delete it too. That is safe because a control is made
// from its parent control, which must exist first, and C++ ends objects in the reverse order of
// their making: every control ends, deleting its widget, which leaves its Qt parent's list of
// children, before the parent control ends and deletes its own widget. The form's window, the
// base of every form, ends last; what Qt alone owns below it (menus, timers, the client area)
// goes with it.
class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const;
  void SetEnabled(bool enabled);

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);

  void SetFont(const TFont& font);

  // The toolkit's widget, for the window layer and for tests that drive it with real input.
  QWidget* Widget() const { return widget_; }

 protected:
  TControl(QWidget* widget, const platform::TBounds& bounds);

 private:
  QWidget* widget_;
};

// A control that holds others: a form's client area or a panel.
class TWinControl : public TControl {
 public:
  // Where children are placed.
  virtual QWidget* ClientWidget() const { return Widget(); }

 protected:
  using TControl::TControl;
};

// A caption: "&" marks the accelerator, "&&" shows one "&".
class TLabel : public TControl {
 public:
  TLabel(TWinControl& parent, const platform::TBounds& bounds, const std::string& caption);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The text as it stands on the screen.
  std::string ShownText() const;

 private:
  std::string caption_;
};

class TEdit : public TControl {
 public:
  TEdit(TWinControl& parent, const platform::TBounds& bounds, const std::string& text);
  std::string Text() const;
  void SetText(const std::string& text);
  TNotifyEvent OnChange;
};

class TButton : public TControl {
 public:
  TButton(TWinControl& parent, const platform::TBounds& bounds, const std::string& caption);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Runs the click handler exactly as a user's click does.
  void Click();
  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;  // any mouse button pressed on the button
  TMouseEvent OnMouseUp;    // released over it, or anywhere after a press on it
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TWinControl& parent, const platform::TBounds& bounds, const std::string& caption);
  bool Checked() const;
  void SetChecked(bool checked);
  std::string Caption() const;
  // Raised whenever the state changes, by the user or by the program.
  TNotifyEvent OnClick;
};

// Radio buttons with one parent form a group: checking one unchecks the others.
class TRadioButton : public TControl {
 public:
  TRadioButton(TWinControl& parent, const platform::TBounds& bounds, const std::string& caption,
               bool checked);
  bool Checked() const;
  void SetChecked(bool checked);
  std::string Caption() const;
};

enum class TScrollBarKind { Horizontal, Vertical };

// Page size 0, line and page steps of 1.
class TScrollBar : public TControl {
 public:
  TScrollBar(TWinControl& parent, const platform::TBounds& bounds, TScrollBarKind kind, int min,
             int max);
  int Position() const;
  // Clamps into Min()..Max() first; raises OnChange only when the clamped value differs.
  void SetPosition(int position);
  int Min() const;
  int Max() const;
  TNotifyEvent OnChange;
};

class TPanel : public TWinControl {
 public:
  TPanel(TWinControl& parent, const platform::TBounds& bounds, const std::string& caption);
  std::string Caption() const;
};

// Lines of text. Ctrl+C copies them to the clipboard as plain text, each ended by a line feed:
// the selected ones in list order, or all of them when none is selected; Ctrl+A selects them all.
class TListBox : public TControl {
 public:
  TListBox(TWinControl& parent, const platform::TBounds& bounds);
  void Clear();
  void Add(const std::string& item);
  // Adds many lines at once, for long lists.
  void AddAll(const std::vector<std::string>& items);
  int Count() const;
  std::string Item(int index) const;
};

class TProgressBar : public TControl {
 public:
  TProgressBar(TWinControl& parent, const platform::TBounds& bounds);
  int Position() const;
};

// A flat picture button without caption.
class TSpeedButton : public TControl {
 public:
  TSpeedButton(TWinControl& parent, const platform::TBounds& bounds,
               const platform::TPixelArt& glyph);
};
