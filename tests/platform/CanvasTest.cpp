// The drawing rules, checked on the canvas's pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QWidget>
#include <QtTest/QTest>

#include "platform/Forms.h"

namespace {

// A client area of 120 by 80 pixels in clBtnFace. The tests rely on both: column 119 is the last
// one, and a pixel still in clBtnFace counts as not drawn on.
class Sheet : public TForm {
 public:
  Sheet() : TForm({"Sheet", 120, 80, true, false, clBtnFace, {"System", 13}}) {}
};

}  // namespace

// A line from x = 10 to x = 15 inks 10 to 14. The pixels on either side are checked too, so a line
// one pixel too long at either end fails.
TEST(Canvas, LineCoversItsStartAndStopsOnePixelShortOfItsEnd) {
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Pen.color = clRed;
  c.MoveTo(10, 20);
  c.LineTo(15, 20);
  for (int x = 10; x < 15; ++x) EXPECT_EQ(c.Pixel(x, 20), clRed) << x;
  EXPECT_EQ(c.Pixel(15, 20), clBtnFace);
  EXPECT_EQ(c.Pixel(9, 20), clBtnFace);

  c.Pen.color = clBlue;
  c.MoveTo(30, 40);
  c.LineTo(30, 30);  // upwards: 40 down to 31
  EXPECT_EQ(c.Pixel(30, 40), clBlue);
  EXPECT_EQ(c.Pixel(30, 31), clBlue);
  EXPECT_EQ(c.Pixel(30, 30), clBtnFace);

  // The next line starts where the last one ended.
  c.LineTo(33, 30);
  // The upward line left (30, 30) out as its end; the next line inks it as its start. Joined lines
  // thus meet without a gap.
  EXPECT_EQ(c.Pixel(30, 30), clBlue);
  EXPECT_EQ(c.Pixel(32, 30), clBlue);
  EXPECT_EQ(c.Pixel(33, 30), clBtnFace);
}

// The start is also the end, and the end is left out, so no pixel remains to draw.
TEST(Canvas, ALineToItsOwnStartDrawsNothing) {
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Pen.color = clBlack;
  c.MoveTo(5, 5);
  c.LineTo(5, 5);
  EXPECT_EQ(c.Pixel(5, 5), clBtnFace);
}

TEST(Canvas, FillRectLeavesTheRightAndBottomEdgesOut) {
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Brush.color = clGreen;
  // The numbers are left, top, right and bottom: columns 2 to 5 and rows 3 to 7 are filled.
  c.FillRect({2, 3, 6, 8});
  EXPECT_EQ(c.Pixel(2, 3), clGreen);
  EXPECT_EQ(c.Pixel(5, 7), clGreen);
  EXPECT_EQ(c.Pixel(6, 7), clBtnFace);
  EXPECT_EQ(c.Pixel(5, 8), clBtnFace);
  EXPECT_EQ(c.Pixel(1, 3), clBtnFace);
  EXPECT_EQ(c.Pixel(2, 2), clBtnFace);
}

TEST(Canvas, DrawingOutsideTheClientAreaIsClipped) {
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Brush.color = clRed;
  // Only columns 0 to 119 of rows 0 and 1 lie on the sheet, so those alone turn red.
  c.FillRect({-10, -10, 500, 2});
  c.MoveTo(-50, 70);
  c.LineTo(500, 70);
  EXPECT_EQ(c.Pixel(0, 0), clRed);
  EXPECT_EQ(c.Pixel(119, 1), clRed);
  // No pen colour was set, so this also pins the default pen as black.
  EXPECT_EQ(c.Pixel(0, 70), clBlack);
  EXPECT_EQ(c.Pixel(119, 70), clBlack);
}

TEST(Canvas, TextOutIsOpaqueOnTheBrushAndJournalled) {
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Brush.color = clWhite;
  c.TextOut(10, 10, "I");
  // The cell around the glyph takes the brush colour; beyond it the form's colour stays.
  EXPECT_EQ(c.Pixel(10, 10), clWhite);
  EXPECT_EQ(c.Pixel(9, 10), clBtnFace);
  bool inked = false;
  // Looks for any pixel that differs from the brush colour, because the exact shape of the glyph
  // depends on the font.
  for (int y = 10; y < 26; ++y)
    for (int x = 10; x < 16; ++x) inked = inked || c.Pixel(x, y) != clWhite;
  EXPECT_TRUE(inked);
  c.TextOut(40, 50, "80 ");
  EXPECT_EQ(c.TextJournal(),
            (std::vector<platform::TTextJournalEntry>{{10, 10, "I"}, {40, 50, "80 "}}));
}

TEST(Canvas, KeepsNoTextsUnlessATestAsks) {
  Sheet s;
  TCanvas& c = s.Canvas();
  // The switch is static and so holds for every canvas. It must be turned on again before the test
  // ends, or later tests that read a journal would find it empty.
  TCanvas::KeepTextJournals(false);
  c.TextOut(10, 10, "unkept");
  TCanvas::KeepTextJournals(true);
  EXPECT_TRUE(c.TextJournal().empty()) << "a program drawing all day would grow by every text";
  c.TextOut(10, 30, "kept");
  EXPECT_EQ(c.TextJournal(), (std::vector<platform::TTextJournalEntry>{{10, 30, "kept"}}));
}

TEST(Canvas, RefreshErasesToTheFormColourRunsPaintAndClearsTheJournal) {
  Sheet s;
  TCanvas& c = s.Canvas();
  c.Brush.color = clRed;
  // Paints the whole sheet red first, so that a clBtnFace pixel after Refresh proves the erasing.
  c.FillRect({0, 0, 120, 80});
  c.TextOut(0, 0, "old");
  s.OnPaint = [&] { c.TextOut(1, 2, "new"); };
  s.Refresh();
  EXPECT_EQ(c.Pixel(100, 70), clBtnFace);
  EXPECT_EQ(c.TextJournal(), (std::vector<platform::TTextJournalEntry>{{1, 2, "new"}}));
}

// The owner's callback runs at the first change only; further drawing stays silent until Shown()
// arms it again. Four drawings therefore give one call, and the erase and line after Shown() give
// just one more.
TEST(Canvas, TellsItsOwnerOfAChangeOnceUntilThePictureIsShown) {
  int told = 0;
  TCanvas c(40, 30, {"System", 13}, [&told] { ++told; });
  EXPECT_EQ(told, 0) << "a new canvas has shown nothing yet to change";
  c.MoveTo(0, 0);
  c.LineTo(30, 20);
  c.LineTo(0, 20);
  c.FillRect({1, 1, 5, 5});
  c.TextOut(2, 2, "x");
  EXPECT_EQ(told, 1);
  c.Shown();
  EXPECT_EQ(told, 1) << "showing is no change";
  c.Erase(clRed);
  c.LineTo(5, 5);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(c.Width(), 40);
  EXPECT_EQ(c.Height(), 30);
}

TEST(Canvas, ACanvasWithoutAnOwnerDraws) {
  TCanvas c(10, 10, {"System", 13});
  c.MoveTo(0, 5);
  // The line stops before x = 10, so column 9 is the last one inked, and it is also the canvas's
  // last column.
  c.LineTo(10, 5);
  EXPECT_EQ(c.Pixel(9, 5), clBlack);
  EXPECT_EQ(c.Pixel(9, 4), clWhite);
}

namespace {

constexpr int PaintTimeoutMs = 5000;
constexpr int PaintPollMs = 20;

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  // Returning false passes the event on, so the widget still paints itself while being counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

TEST(Canvas, DrawingOutsideAPaintReachesTheScreenInOnePaint) {
  Sheet s;
  s.ShowForm();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(s.Widget()));
  // Lets the paints caused by showing the window finish before the counter is installed, so that
  // they are not counted.
  QCoreApplication::processEvents();
  PaintCounter counter;
  s.ClientWidget()->installEventFilter(&counter);
  TCanvas& c = s.Canvas();
  c.Pen.color = clBlue;
  // Thirty separate lines, at y = 0, 2 and so on to 58, which have to reach the screen in a single
  // paint.
  for (int y = 0; y < 60; y += 2) {
    c.MoveTo(0, y);
    c.LineTo(100, y);
  }
  // Returns once the count is reached or the timeout has passed, without failing itself; the exact
  // count is checked by the caller.
  const auto waitForPaints = [&counter](int paints) {
    for (int waited = 0; counter.paints < paints && waited < PaintTimeoutMs; waited += PaintPollMs)
      QTest::qWait(PaintPollMs);
    // Time for any further paint to arrive, so that it is counted.
    QTest::qWait(PaintPollMs);
  };
  waitForPaints(1);
  EXPECT_EQ(counter.paints, 1);
  // Grabbing makes the widget paint once more, which the counter sees too. That is why the count
  // is checked before this and read afresh after it.
  const QImage shown = s.ClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Row 58 holds the last blue line; row 59 below it must keep the form's own grey.
  EXPECT_EQ(shown.pixelColor(50, 58), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(50, 59), QColor(240, 240, 240));

  // Shown (the grab painted it too), the next drawing is told again.
  const int paintsBefore = counter.paints;
  c.MoveTo(0, 61);
  c.LineTo(100, 61);
  waitForPaints(paintsBefore + 1);
  EXPECT_EQ(counter.paints, paintsBefore + 1);
  s.ClientWidget()->removeEventFilter(&counter);
}
