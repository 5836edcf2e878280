// A list box copies its lines to the clipboard with Ctrl+C: the selected ones, or all of them
// when none is selected; Ctrl+A selects them all; nothing else changes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTest>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Forms.h"

namespace {

// Sends key and mouse events straight to the Qt list behind a TListBox, without showing the
// window, and then checks the clipboard and the selected rows. The clipboard is shared by the
// whole program and outlives a test, so the fixture puts a known text on it each time, along with
// a new window and the same five lines.
class Window : public TForm {
 public:
  Window() : TForm({"Window", 300, 200, true, false, clBtnFace, {"System", 13}}) {}
  TListBox List{*this, {10, 10, 200, 150}};
};

class ListBoxCopy : public testing::Test {
 protected:
  void SetUp() override {
    // Something to tell an untouched clipboard by.
    QGuiApplication::clipboard()->setText("before");
    window_.List.AddAll(lines_);
  }
  QListWidget& List() { return *static_cast<QListWidget*>(window_.List.Widget()); }
  void Press(Qt::Key key) { QTest::keyClick(&List(), key, Qt::ControlModifier); }
  static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
  // Goes through the rows from the top, so the result is in ascending order whatever the order of
  // selection.
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (int i = 0; i < List().count(); ++i)
      if (List().item(i)->isSelected()) rows.push_back(i);
    return rows;
  }

  Window window_;
  // Leading spaces, an ampersand and an empty line are included because a copy must keep them
  // unchanged.
  const std::vector<std::string> lines_ = {"   0.00 Hz   -94.00dB SPL", "first & second",
                                           "  2000 Hz    79.49 dB SPL   Dif:     1 dB", "", "last"};
};

TEST_F(ListBoxCopy, WithNothingSelectedCopiesEveryLineInOrder) {
  Press(Qt::Key_C);
  // Each line ends with a newline, the last one too, and the empty line gives a newline alone.
  EXPECT_EQ(Clipboard(),
            "   0.00 Hz   -94.00dB SPL\nfirst & second\n  2000 Hz    79.49 dB SPL   Dif:     1 dB\n"
            "\nlast\n");
  EXPECT_TRUE(SelectedRows().empty()) << "copying selects nothing";
  EXPECT_EQ(window_.List.Count(), 5);
}

TEST_F(ListBoxCopy, CopiesTheSelectedLinesInListOrder) {
  // Row 4 is selected before row 1, so a copy in the order of selection would fail.
  List().item(4)->setSelected(true);
  List().item(1)->setSelected(true);
  Press(Qt::Key_C);
  EXPECT_EQ(Clipboard(), "first & second\nlast\n");
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 4}));
}

TEST_F(ListBoxCopy, ShiftClicksSelectSeveralLines) {
  const QRect first = List().visualItemRect(List().item(1));
  const QRect third = List().visualItemRect(List().item(3));
  // Item rectangles are relative to the viewport, so the clicks go there and not to the list
  // widget.
  QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
  QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::ShiftModifier, third.center());
  Press(Qt::Key_C);
  // Rows 1 to 3 are copied; the second newline at the end is the empty row 3.
  EXPECT_EQ(Clipboard(), "first & second\n  2000 Hz    79.49 dB SPL   Dif:     1 dB\n\n");
}

TEST_F(ListBoxCopy, CtrlASelectsEveryLine) {
  List().item(2)->setSelected(true);
  Press(Qt::Key_A);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Clipboard(), "before") << "selecting copies nothing";
  Press(Qt::Key_C);
  EXPECT_EQ(Clipboard(),
            "   0.00 Hz   -94.00dB SPL\nfirst & second\n  2000 Hz    79.49 dB SPL   "
            "Dif:     1 dB\n\nlast\n");
}

TEST_F(ListBoxCopy, AnEmptyListLeavesTheClipboardAlone) {
  // With no lines at all, "copy everything" must not replace the clipboard with an empty text.
  window_.List.Clear();
  Press(Qt::Key_C);
  EXPECT_EQ(Clipboard(), "before");
}

TEST_F(ListBoxCopy, OtherKeysKeepTheirMeaning) {
  List().setCurrentRow(0);
  // Sent without Press(), which would add Ctrl.
  QTest::keyClick(&List(), Qt::Key_Down);
  EXPECT_EQ(List().currentRow(), 1);
  EXPECT_EQ(Clipboard(), "before");
}

}  // namespace
