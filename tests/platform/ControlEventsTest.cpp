// Change events follow value changes, whoever makes them; clicks from code run the handler.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <stdexcept>

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "tests/support/TestDoubles.h"

namespace {

// Builds one window with a menu, a panel and several controls, changes them from code or by
// simulated input, and records which handlers run and what they see. Members are constructed in
// the order they are declared and take their parent by reference, so the menu must stay above its
// items and the panel above the controls inside it. Tests that send keys or mouse events call
// ShowForm() first, while those that only set values from code leave the window hidden.
class Window : public TForm {
 public:
  Window() : TForm({"Window", 300, 200, true, false, clBtnFace, {"System", 13}}) {}
  TMainMenu Menu{*this};
  TMenuItem File{Menu, "&File"};
  TMenuItem Separator{File, "-"};
  TMenuItem Open{File, "&Open && load"};
  TPanel Panel{*this, {10, 10, 200, 100}, ""};
  TEdit Edit{Panel, {5, 5, 60, 24}, "start"};
  TCheckBox Check{Panel, {5, 35, 17, 17}, ""};
  TScrollBar Bar{Panel, {5, 60, 17, 25}, TScrollBarKind::Vertical, 0, 100};
  TButton Button{*this, {220, 10, 60, 25}, "&Go"};
  TLabel Label{*this, {220, 50, 70, 16}, "A&&B &Cd"};
};

}  // namespace

TEST(ControlEvents, ProgrammaticChangesRaiseTheEventOnlyWhenTheValueChanges) {
  Window w;
  int edits = 0, checks = 0, moves = 0;
  w.Edit.OnChange = [&] { ++edits; };
  w.Check.OnClick = [&] { ++checks; };
  w.Bar.OnChange = [&] { ++moves; };

  // Each control is given the value it was built with, which must not count as a change.
  w.Edit.SetText("start");
  w.Check.SetChecked(false);
  w.Bar.SetPosition(0);
  EXPECT_EQ(edits + checks + moves, 0);

  w.Edit.SetText("next");
  w.Check.SetChecked(true);
  w.Bar.SetPosition(40);
  // Exactly one each: a change made from code must not be reported a second time by the widget
  // underneath.
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(w.Edit.Text(), "next");
  EXPECT_TRUE(w.Check.Checked());
  EXPECT_EQ(w.Bar.Position(), 40);
}

TEST(ControlEvents, TheHandlerSeesTheNewValue) {
  Window w;
  std::string seen;
  // The bar runs from 0 to 100, so -1 would show that the handler never ran.
  int position = -1;
  // The handler asks the control itself, so the new value has to be in place before the event is
  // raised.
  w.Edit.OnChange = [&] { seen = w.Edit.Text(); };
  w.Bar.OnChange = [&] { position = w.Bar.Position(); };
  w.Edit.SetText("typed");
  w.Bar.SetPosition(7);
  EXPECT_EQ(seen, "typed");
  EXPECT_EQ(position, 7);
}

TEST(ControlEvents, ScrollBarClampsBeforeTheChangeEvent) {
  Window w;
  std::vector<int> seen;
  w.Bar.OnChange = [&] { seen.push_back(w.Bar.Position()); };
  w.Bar.SetPosition(250);  // clamps to 100: a change
  w.Bar.SetPosition(101);  // clamps to 100 again: no change
  w.Bar.SetPosition(-20);  // clamps to 0
  EXPECT_EQ(seen, (std::vector<int>{100, 0}));
}

TEST(ControlEvents, UserTypingRaisesTheSameEvent) {
  Window w;
  w.ShowForm();
  std::vector<std::string> seen;
  w.Edit.OnChange = [&] { seen.push_back(w.Edit.Text()); };
  // The cast is not checked at run time; it relies on TEdit being built on a QLineEdit.
  auto* edit = static_cast<QLineEdit*>(w.Edit.Widget());
  edit->clear();
  QTest::keyClicks(edit, "12");
  // One event for each key and none for clear(), which would have left an empty first entry.
  // Emptying the Qt widget directly is thus not reported, unlike a change through SetText().
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "12"}));
}

TEST(ControlEvents, ProgrammaticClickRunsTheHandlerAsAUserClickDoes) {
  Window w;
  w.ShowForm();
  int clicks = 0, menuClicks = 0;
  w.Button.OnClick = [&] { ++clicks; };
  w.Open.OnClick = [&] { ++menuClicks; };
  w.Button.Click();
  QTest::mouseClick(w.Button.Widget(), Qt::LeftButton);
  w.Open.Click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(menuClicks, 1);
}

TEST(ControlEvents, MouseDownAndUpReachTheButtonWithClientCoordinates) {
  Window w;
  w.ShowForm();
  std::vector<std::string> events;
  w.Button.OnMouseDown = [&](int x, int y) {
    events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  w.Button.OnMouseUp = [&](int x, int y) {
    events.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  // The positions count from the button's own corner: the handler gets 3,4 and not 223,14,
  // although the button stands at 220,10 in the window. The right button is used, so these events
  // are not limited to the left one.
  QTest::mousePress(w.Button.Widget(), Qt::RightButton, {}, QPoint(3, 4));
  QTest::mouseRelease(w.Button.Widget(), Qt::RightButton, {}, QPoint(5, 6));
  EXPECT_EQ(events, (std::vector<std::string>{"down 3,4", "up 5,6"}));
}

TEST(ControlEvents, AnExceptionFromAUserActionIsShownAndTheProgramGoesOn) {
  Window w;
  w.ShowForm();
  // Must exist before the click: it takes the error text in place of a modal box, which would wait
  // for someone to press OK.
  MessageRecorder boxes;
  int after = 0;
  w.Button.OnClick = [&] { throw std::runtime_error("broken"); };
  QTest::mouseClick(w.Button.Widget(), Qt::LeftButton);
  w.Check.OnClick = [&] { ++after; };
  QTest::mouseClick(w.Check.Widget(), Qt::LeftButton);
  EXPECT_EQ(boxes.Messages(), (std::vector<std::string>{"broken"}));
  EXPECT_EQ(after, 1);
}

TEST(ControlEvents, ExceptionsOfHandlersRunFromCodeReachTheCallingCode) {
  Window w;
  // Here SetText() has a caller that can catch the exception, so it passes through and no box is
  // involved.
  w.Edit.OnChange = [] { throw std::runtime_error("from change"); };
  EXPECT_THROW(w.Edit.SetText("x"), std::runtime_error);
}

TEST(Captions, SingleAmpersandMarksTheAcceleratorDoubleShowsOne) {
  Window w;
  // The doubled ampersand shows as one and the single one before C disappears, while Caption()
  // returns the text as it was written.
  EXPECT_EQ(w.Label.ShownText(), "A&B Cd");
  EXPECT_EQ(w.Label.Caption(), "A&&B &Cd");
  EXPECT_EQ(w.Open.Caption(), "&Open && load");
  EXPECT_EQ(w.Separator.Caption(), "-");
}

TEST(Forms, ClientAreaLiesBelowTheMenuBarAtItsGivenSize) {
  Window w;
  w.ShowForm();
  EXPECT_EQ(w.ClientWidget()->width(), 300);
  EXPECT_EQ(w.ClientWidget()->height(), 200);
  // The menu bar takes its height from above the client area, so the 300 by 200 given to the form
  // are the client's size and not the whole window's.
  EXPECT_GT(w.ClientWidget()->y(), 0);
  EXPECT_EQ(w.Button.Widget()->parentWidget(), w.ClientWidget());
  EXPECT_EQ(w.Button.Left(), 220);
}

TEST(Forms, FirstShowRunsOnShowOnceThenPaintAndCloseRunsOnClose) {
  Window w;
  std::vector<std::string> events;
  w.OnShow = [&] { events.push_back("show"); };
  w.OnPaint = [&] { events.push_back("paint"); };
  w.OnClose = [&] { events.push_back("close"); };
  w.ShowForm();
  // Hiding is not closing, so it adds no entry, and the second ShowForm() runs neither OnShow nor
  // OnPaint again.
  w.Widget()->hide();
  w.ShowForm();
  w.Close();
  EXPECT_EQ(events, (std::vector<std::string>{"show", "paint", "close"}));
}
