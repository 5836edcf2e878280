// Message boxes, their stand-in, timers while a box is open, and the file-open dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <set>

#ifdef __linux__
#include <unistd.h>
#endif

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Timer.h"
#include "tests/support/TestDoubles.h"

namespace {

class Window : public TForm {
 public:
  Window() : TForm({"Window", 100, 100, true, false, clBtnFace, {"System", 13}}) {}
  TTimer Ticker{*this, 10, true};
  TOpenDialog OpenDialog1{*this};
};

}  // namespace

TEST(MessageBox, TheRecorderTakesTheTextInsteadOfABox) {
  MessageRecorder boxes;
  ShowMessage("Error Reading Data...");
  ShowMessage("");
  EXPECT_EQ(boxes.Messages(), (std::vector<std::string>{"Error Reading Data...", ""}));
}

// Long enough for any machine to tick a 10 ms timer a few times.
constexpr int TickDeadlineMs = 10000;
constexpr int TicksWanted = 3;

TEST(MessageBox, TimerTicksArriveWhileTheRealBoxIsOpen) {
  Window w;
  int ticks = 0;
  w.Ticker.OnTimer = [&] { ++ticks; };
  QString title, text;
  // Close the box once the timer has ticked a few times, or at the deadline.
  QElapsedTimer open;
  open.start();
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || (ticks < TicksWanted && open.elapsed() < TickDeadlineMs)) return;
    title = box->windowTitle();
    text = box->text();
    box->accept();
  });
  closer.start();
  ShowMessage("open");
  EXPECT_GE(ticks, TicksWanted);
  EXPECT_EQ(text, "open");
  EXPECT_EQ(title, "Quorva tests");
}

TEST(MessageBox, TheRecorderCanLetEventsRunWhileTheBoxIsOpen) {
  Window w;
  int ticks = 0;
  w.Ticker.OnTimer = [&] { ++ticks; };
  MessageRecorder boxes([&] {
    QElapsedTimer open;
    open.start();
    while (ticks < TicksWanted && open.elapsed() < TickDeadlineMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  });
  ShowMessage("held");
  EXPECT_GE(ticks, TicksWanted);
}

// Boxes before the measurement, which fill the caches that a first box fills; then the boxes
// measured, and the growth of resident memory they may leave.
constexpr int WarmUpBoxes = 20;
constexpr int MeasuredBoxes = 300;
constexpr long AllowedGrowthKb = 1024;

// Resident memory says something only without AddressSanitizer, which holds freed memory back.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVA_TEST_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVA_TEST_ADDRESS_SANITIZER
#endif
#endif
#if defined(__linux__) && !defined(QUORVA_TEST_ADDRESS_SANITIZER)
#define QUORVA_TEST_MEASURES_MEMORY
#endif

#ifdef QUORVA_TEST_MEASURES_MEMORY
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}
#endif

// Every real box's OK button is painted with one and the same palette, so the style's pixmap
// cache, keyed by palette, holds one set of pictures for all boxes, and memory stays flat.
TEST(MessageBox, ManyBoxesShareOnePaletteAndLeaveMemoryFlat) {
  Window w;
  w.ShowForm();
  std::set<qint64> buttonPalettes;
  int answered = 0;
  QTimer okPresser;
  okPresser.setInterval(0);
  QObject::connect(&okPresser, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    box->grab();  // paints it as on the screen
    buttonPalettes.insert(ok->palette().cacheKey());
    ++answered;
    ok->click();
  });
  okPresser.start();
  for (int i = 0; i < WarmUpBoxes; ++i) ShowMessage("Error Reading Data...");
#ifdef QUORVA_TEST_MEASURES_MEMORY
  const long before = ResidentKb();
#endif
  for (int i = 0; i < MeasuredBoxes; ++i) ShowMessage("Error Reading Data...");
  EXPECT_EQ(answered, WarmUpBoxes + MeasuredBoxes);
  EXPECT_EQ(buttonPalettes.size(), 1u);
#ifdef QUORVA_TEST_MEASURES_MEMORY
  EXPECT_LT(ResidentKb() - before, AllowedGrowthKb);
#endif
}

TEST(Timer, StopsAtIntervalZeroOrDisabled) {
  Window w;
  int ticks = 0;
  w.Ticker.OnTimer = [&] { ++ticks; };
  const auto runEventsFor = [](int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  };
  w.Ticker.SetInterval(0);
  EXPECT_EQ(w.Ticker.Interval(), 0);
  runEventsFor(60);
  EXPECT_EQ(ticks, 0);

  w.Ticker.SetEnabled(false);
  w.Ticker.SetInterval(10);
  runEventsFor(60);
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(w.Ticker.Enabled());
}

TEST(OpenDialog, TheChooserSeesTheFilterAndCancelLeavesTheFileName) {
  Window w;
  w.OpenDialog1.Filter = "*.OUT|*.OUT";
  {
    DialogChooser chooser(std::string("/data/QV_BandPasses.out"));
    EXPECT_TRUE(w.OpenDialog1.Execute());
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(chooser.Requests()[0].description, "*.OUT");
    EXPECT_EQ(chooser.Requests()[0].pattern, "*.OUT");
  }
  EXPECT_EQ(w.OpenDialog1.FileName, "/data/QV_BandPasses.out");
  DialogChooser cancel(std::nullopt);
  EXPECT_FALSE(w.OpenDialog1.Execute());
  EXPECT_EQ(w.OpenDialog1.FileName, "/data/QV_BandPasses.out");
}

TEST(OpenDialog, PatternsMatchWithoutRegardToCase) {
  EXPECT_EQ(platform::CaseInsensitivePattern("*.OUT"), "*.[oO][uU][tT]");
  QTemporaryDir dir;
  for (const char* name : {"Calib102.OUT", "QV_BandPasses.out", "notes.txt", "Mixed.Out"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QStringList listed =
      QDir(dir.path())
          .entryList({QString::fromStdString(platform::CaseInsensitivePattern("*.OUT"))},
                     QDir::Files | QDir::CaseSensitive, QDir::Name);
  EXPECT_EQ(listed, (QStringList{"Calib102.OUT", "Mixed.Out", "QV_BandPasses.out"}));
}

// A close request from the window system while a modal box or dialog is open (Qt would drop it
// for the blocked window) waits, and is carried out as the box closes, before any other event.
class CloseRequest : public testing::Test {
 protected:
  void SetUp() override {
    w.OnClose = [this] { log.push_back("close"); };
    w.ShowForm();
  }
  void Log(const std::string& entry) { log.push_back(entry); }
  std::string Held() const { return w.IsClosed() ? "closed under the box" : "held"; }

  Window w;
  std::vector<std::string> log;
};

TEST_F(CloseRequest, WithoutABoxTheWindowClosesAtOnceAndOnlyOnce) {
  w.RequestClose();
  w.RequestClose();
  EXPECT_TRUE(w.IsClosed());
  EXPECT_EQ(log, std::vector<std::string>{"close"});
}

TEST_F(CloseRequest, DuringABoxItWaitsUntilTheBoxCloses) {
  MessageRecorder boxes([this] {
    w.RequestClose();
    w.RequestClose();
    Log(Held());
    QCoreApplication::processEvents();
    Log(Held());
  });
  ShowMessage("Error Reading Data...");
  Log("after the box");
  EXPECT_EQ(log, (std::vector<std::string>{"held", "held", "close", "after the box"}));
}

TEST_F(CloseRequest, DuringTheRealBoxItWaitsUntilOkIsPressed) {
  QTimer user;
  user.setInterval(20);
  QObject::connect(&user, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (log.empty()) {
      w.RequestClose();
      Log(Held());
    } else {
      box->button(QMessageBox::Ok)->click();
    }
  });
  user.start();
  ShowMessage("DLL version");
  Log("after the box");
  EXPECT_EQ(log, (std::vector<std::string>{"held", "close", "after the box"}));
}

// As with "Record Continuously" on and a failing device: every tick records and the recording
// shows an error box; the close handler stops the timer.
TEST_F(CloseRequest, DuringATimersBoxItComesBeforeAnyFurtherTickAndNoBoxComesBack) {
  int ticks = 0;
  w.Ticker.OnTimer = [&] {
    ++ticks;
    Log("recording");
    ShowMessage("Error Reading Data...");
  };
  w.OnClose = [&] {
    Log("close");
    w.Ticker.SetEnabled(false);
  };
  MessageRecorder boxes([&] {
    w.RequestClose();
    // Events go on while the box is open, over several of the timer's intervals.
    QElapsedTimer open;
    open.start();
    while (open.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    Log(Held());
  });
  QElapsedTimer waited;
  waited.start();
  while (!w.IsClosed() && waited.elapsed() < TickDeadlineMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // Long enough for several more ticks, had the timer not been stopped at once.
  QElapsedTimer after;
  after.start();
  while (after.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(boxes.Messages().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"recording", "held", "close"}));
}

TEST_F(CloseRequest, DuringTheFileDialogItWaitsUntilTheDialogCloses) {
  platform::SetOpenDialogHandler(
      [this](const platform::TOpenDialogRequest&) -> std::optional<std::string> {
        w.RequestClose();
        Log(Held());
        return std::nullopt;
      });
  EXPECT_FALSE(w.OpenDialog1.Execute());
  platform::SetOpenDialogHandler({});
  Log("after the dialog");
  EXPECT_EQ(log, (std::vector<std::string>{"held", "close", "after the dialog"}));
}

TEST_F(CloseRequest, DuringABoxOverABoxItWaitsUntilBothClose) {
  int depth = 0;
  MessageRecorder boxes([&] {
    if (++depth == 1) {
      ShowMessage("inner");
      Log(Held());
    } else {
      w.RequestClose();
    }
  });
  ShowMessage("outer");
  Log("after the boxes");
  EXPECT_EQ(log, (std::vector<std::string>{"held", "close", "after the boxes"}));
}
