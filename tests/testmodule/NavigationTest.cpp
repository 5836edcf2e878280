// Navigation and repaint: the press and release on the spectrum, the zoom buttons, the scroll
// bars, the paint handler's choice by DisplayMode, and what an expose shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <QtTest/QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/RecordingReading.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Settings.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

namespace {

using case_names::PrintTo;

// Tests prepare the form first and call CountPaints afterwards, so that paints_ holds just the
// paints their own actions cause.
class Navigation : public StartedForm {
 protected:
  // Counts the paints from here on; the form's own paint handler still runs.
  void CountPaints() {
    // The handler is copied before it is replaced: a wrapper that read OnPaint when called would
    // find itself and recurse without end.
    const TNotifyEvent paint = form_->OnPaint;
    form_->OnPaint = [this, paint] {
      ++paints_;
      paint();
    };
  }
  int paints_ = 0;
};

struct Mouse {
  bool press;
  int x, y;
};

// Column x stands for bin startBin + (x - 15) * 10 / zoom in these cases: at zoom 20 from bin 100,
// column 415 is 100 + 400 * 10 / 20 = 300.
struct GestureCase {
  const char* name;
  std::int32_t zoom;
  int startBin, binBefore;
  std::int32_t dragStartBefore;
  std::vector<Mouse> events;
  int binAfter, startAfter;
  std::int32_t zoomAfter, dragStartAfter;
  int paints;  // a refresh of each bar that changes, and the handler's own
};

class Gestures : public Navigation, public testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, SelectTheBinUnderTheCursorAndZoomOnADrag) {
  const GestureCase& c = GetParam();
  // Moving a bar repaints, so the whole starting state is in place before the count begins.
  SpecZoom = c.zoom;
  form_->StartBar.SetPosition(c.startBin);
  form_->BinBar.SetPosition(c.binBefore);
  DragStartBin = c.dragStartBefore;
  CountPaints();
  QWidget* client = form_->ClientWidget();
  for (const Mouse& m : c.events) {
    if (m.press)
      QTest::mousePress(client, Qt::LeftButton, {}, QPoint(m.x, m.y));
    else
      QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(m.x, m.y));
  }
  EXPECT_EQ(form_->BinBar.Position(), c.binAfter);
  EXPECT_EQ(form_->StartBar.Position(), c.startAfter);
  EXPECT_EQ(SpecZoom, c.zoomAfter);
  // Keeps the bin under the cursor even where BinBar stops at its end: a press at column 449 gives
  // 434 * 10 = 4340 here but 4096 on the bar.
  EXPECT_EQ(DragStartBin, c.dragStartAfter);
  // Dragging from 200 to 400 makes 5: the press moves BinBar and repaints, 2, and the release
  // moves both bars and repaints, 3. A bar given the position it already has adds none.
  EXPECT_EQ(paints_, c.paints);
}

// A release more than ten bins right of the drag's start zooms in: from 200 to 400 the view starts
// at 200, the selected bin is the middle, 300, and zoom 1 becomes 10. More than ten bins left, the
// zoom is halved but stays at least 1, the bin is the one released on and the view's start stays.
// From 85 to 95 is exactly ten bins and changes nothing; 85 to 96 has its middle at 90.5, which
// becomes 91. Rows 50 and 170 and columns 10 and 450 already lie outside the area.
const GestureCase GestureCases[] = {
    {"PressAtX15SelectsBin0", 1, 0, 0, 0, {{true, 15, 100}}, 0, 0, 1, 0, 1},
    {"PressAtX449BeyondTheBins", 1, 0, 0, 0, {{true, 449, 100}}, 4096, 0, 1, 4340, 2},
    {"DragRightFrom200To400",
     1,
     0,
     0,
     0,
     {{true, 35, 100}, {false, 55, 100}},
     300,
     200,
     10,
     200,
     5},
    {"DragLeftFrom300To100AtZoom20",
     20,
     100,
     0,
     0,
     {{true, 415, 100}, {false, 15, 100}},
     100,
     100,
     10,
     300,
     4},
    {"WithinTenBins", 10, 0, 0, 0, {{true, 100, 100}, {false, 110, 100}}, 85, 0, 10, 85, 2},
    {"ElevenBinsRight", 10, 0, 0, 0, {{true, 100, 100}, {false, 111, 100}}, 91, 85, 20, 85, 5},
    {"ElevenBinsLeft", 10, 100, 0, 0, {{true, 100, 100}, {false, 89, 100}}, 174, 100, 5, 185, 4},
    {"DragLeftKeepsZoomAtLeast1",
     1,
     0,
     0,
     0,
     {{true, 135, 100}, {false, 35, 100}},
     200,
     0,
     1,
     1200,
     4},
    {"ReleaseWithNoPressInsideComparesWithBin0",
     1,
     0,
     0,
     0,
     {{true, 5, 100}, {false, 135, 100}},
     600,
     0,
     10,
     0,
     2},
    {"ReleaseComparesWithTheLastPressInside",
     1,
     0,
     0,
     0,
     {{true, 35, 100}, {true, 460, 100}, {false, 135, 100}},
     700,
     200,
     10,
     200,
     5},
    {"BoundariesOfTheAreaDoNothing",
     1,
     0,
     1234,
     5,
     {{true, 100, 50},
      {true, 100, 170},
      {true, 10, 100},
      {true, 450, 100},
      {false, 300, 50},
      {false, 300, 170},
      {false, 10, 100},
      {false, 450, 100}},
     1234,
     0,
     1,
     5,
     0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Gestures, testing::ValuesIn(GestureCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ZoomButtonCase {
  const char* name;
  // Member pointers, since the table names no particular form; the test applies them to the
  // fixture's own.
  TButton TZidodORE::*in;
  TButton TZidodORE::*out;
  std::int32_t* zoom;
};

class ZoomButtons : public Navigation, public testing::WithParamInterface<ZoomButtonCase> {};

TEST_P(ZoomButtons, DoubleUpTo40AndHalveDownTo1RefreshingEachTime) {
  const ZoomButtonCase& c = GetParam();
  CountPaints();
  std::vector<std::int32_t> zooms;
  for (int click = 0; click < 7; ++click) {
    (form_.get()->*c.in).Click();
    zooms.push_back(*c.zoom);
  }
  for (int click = 0; click < 6; ++click) {
    (form_.get()->*c.out).Click();
    zooms.push_back(*c.zoom);
  }
  // Doubling 32 would give 64 and stops at 40; halving 5 gives 2 in whole numbers, and 1 stays 1.
  EXPECT_EQ(zooms, (std::vector<std::int32_t>{2, 4, 8, 16, 32, 40, 40, 20, 10, 5, 2, 1, 1}));
  // 7 + 6 clicks: one that leaves the zoom at its limit repaints too.
  EXPECT_EQ(paints_, 13);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomButtons,
    testing::Values(ZoomButtonCase{"Spectrum", &TZidodORE::Button8, &TZidodORE::Button9, &SpecZoom},
                    ZoomButtonCase{"Time", &TZidodORE::Button10, &TZidodORE::Button11, &TimeZoom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Navigation, EachBarRefreshesWhenItsPositionChanges) {
  CountPaints();
  for (TScrollBar* bar : {&form_->StartBar, &form_->BinBar, &form_->TimeBar}) {
    bar->SetPosition(7);
    // The second call finds the bar already at 7 and must not repaint, so six calls give three
    // paints.
    bar->SetPosition(7);
  }
  EXPECT_EQ(paints_, 3);
}

// --- Repaint -------------------------------------------------------------------------------------

class Repaint : public Navigation {
 protected:
  // Works the controls instead of setting the globals, so that the form's own handlers record,
  // store the results and paint.
  void Record() {
    form_->Edit2.SetText("90");
    form_->Edit1.SetText("1000");
    form_->CheckBox1.SetChecked(true);
    form_->Button3.Click();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const platform::TTextJournalEntry& entry : form_->Canvas().TextJournal())
      texts.push_back(entry.text);
    return texts;
  }
};

TEST_F(Repaint, DrawsNothingBeforeARecording) {
  // Nonzero data is in place, so a blank canvas must come from DisplayMode and not from having
  // nothing to draw.
  RecordedSamples.fill(1000.0);
  Spectrum.fill(50.0);
  for (const DisplayedResult mode :
       {DisplayedResult::Nothing, DisplayedResult{3}, DisplayedResult{-1}}) {
    DisplayMode = mode;
    form_->Refresh();
    for (int y = 0; y < form_->ClientHeight(); ++y)
      for (int x = 0; x < form_->ClientWidth(); ++x)
        ASSERT_EQ(form_->Canvas().Pixel(x, y), clBtnFace) << x << ", " << y;
    EXPECT_TRUE(form_->Canvas().TextJournal().empty());
  }
}

TEST_F(Repaint, ARecordingDrawsTheTimePlotThenTheSpectrumWithTheNewPeak) {
  Record();
  EXPECT_EQ(DisplayMode, DisplayedResult::Recording);
  EXPECT_TRUE(form_->TimeBar.Visible());
  // The time plot's caption comes first; the summary line reads the peak it has just stored.
  const std::vector<std::string> drawn = Texts();
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], "Start Time: 0us Time Domain Window: 5000 us");
  EXPECT_EQ(drawn[1].substr(0, 10), "Max. Freq:");

  // A repaint after another record was kept reads that record's peak.
  analysis::KeepAsRecorded(SignalArray{}, RecordedSamples, TimeAmp);
  form_->Refresh();
  const std::vector<std::string> repainted = Texts();
  ASSERT_GE(repainted.size(), 2u);
  // The record kept is all zeros, so its peak is 0, which the summary must show as -100.00 dB.
  EXPECT_EQ(TimeAmp, 0.0);
  EXPECT_NE(repainted[1].find(" TimeAmp:-100.00 dB SPL"), std::string::npos) << repainted[1];
}

TEST_F(Repaint, RecordContinuouslyDrawsThroughTheTimer) {
  form_->RecordCont.SetChecked(true);
  form_->Timer1Timer();
  EXPECT_EQ(DisplayMode, DisplayedResult::Recording);
  EXPECT_FALSE(Texts().empty());
  EXPECT_EQ(form_->Canvas().Pixel(10, 240), clRed) << "the time plot's frame";
}

TEST_F(Repaint, TheDistortionMenuRedrawsTheReadoutAtOnce) {
  Record();
  const auto distortionLine = [this] {
    for (const platform::TTextJournalEntry& entry : form_->Canvas().TextJournal())
      if (entry.y == 5) return entry.text;
    // Empty text contains neither mark, so a missing line fails the checks.
    return std::string();
  };
  EXPECT_NE(distortionLine().find("(THD: "), std::string::npos);
  // No Refresh follows: the menu's own handler must repaint for the journal to change.
  form_->All1.Action()->trigger();
  EXPECT_NE(distortionLine().find("(TDC: "), std::string::npos) << distortionLine();
  form_->Harmonic1.Action()->trigger();
  EXPECT_NE(distortionLine().find("(THD: "), std::string::npos) << distortionLine();
}

TEST_F(Repaint, ARepaintAndAnExposeShowTheSamePixelsAsThePaintBefore) {
  Record();
  // Zooms in first, to zoom 10 from bin 200, so that the pictures compared show a view changed by
  // the mouse.
  form_->FormMouseDown(35, 100);
  form_->FormMouseUp(55, 100);
  form_->Refresh();
  const QImage painted = form_->Canvas().Image().copy();
  form_->Refresh();
  EXPECT_EQ(form_->Canvas().Image(), painted);

  // An expose: the client area paints itself again on the screen. What it shows, away from the
  // child controls, is the paint's picture.
  QWidget* client = form_->ClientWidget();
  const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), painted.size());
  std::vector<QRect> children;
  for (const QObject* child : client->children())
    if (const auto* widget = qobject_cast<const QWidget*>(child); widget && widget->isVisible())
      children.push_back(widget->geometry());
  int compared = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      bool underChild = false;
      for (const QRect& r : children) underChild = underChild || r.contains(x, y);
      if (underChild) continue;
      ++compared;
      ASSERT_EQ(shown.pixel(x, y), painted.pixel(x, y)) << x << ", " << y;
    }
  // Keeps the test from passing with little compared, as it could if the children covered nearly
  // the whole area.
  EXPECT_GT(compared, shown.width() * shown.height() / 2);
  EXPECT_EQ(form_->Canvas().Image(), painted);
}

}  // namespace
