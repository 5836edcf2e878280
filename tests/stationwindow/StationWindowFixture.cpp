/*
 * Drives a running station window and judges it from outside, by screen captures, the results
 * store and the trace of device calls. SetUp writes a plan, StartStation launches the program and
 * waits until its waiting panel is drawn, and Scan then types a serial. The waiting helpers poll
 * captures or the store until the expected state appears or the time runs out. PanelBox locates
 * the panel by colour, and the other picture helpers take their regions from that box. Expected
 * looks are rendered here with Qt and compared pixel by pixel, with tolerance for font smoothing.
 */
#include "tests/stationwindow/StationWindowFixture.h"

#include <QImage>
#include <QLabel>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "analysis/Sweep.h"
#include "stationwindow/PanelColours.h"
#include "stationwindow/StationKeys.h"
#include "stationwindow/VerdictPanel.h"

namespace stationtests {

namespace {

using programs::Picture;

constexpr programs::MainWindow StationWindow{"QuorvaStation", stationwindow::StationWindowTitle, 0};
// A panel's rows are this much of its colour at least; the text and the serial take the rest.
constexpr double PanelRowShare = 0.5;
// Of the window's height, the panel takes a quarter at least.
constexpr double PanelHeightShare = 0.25;
// Colour channels this far apart are the same to the eye.
constexpr int ChannelTolerance = 64;
// Text is darker than this in every channel; grid lines and frames are lighter.
constexpr int DarkChannel = 110;
// The window's text, in points, as the station sets it.
constexpr int BodyPoints = 13;
// The trace checks compare whole lines with these, except TonePayload, which is a prefix; a
// payload is the line directly before its command.
const std::string ToneCommand = "QV_DSPFuncTx 101 8";
const std::string TonePayload = "QV_PutByteArray 8 ";
const std::string SilentTone = "QV_PutByteArray 8 00 00 00 00 00 00 00 00";

int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// The tolerance is inclusive and holds per channel: 0x00 and 0x40 are 64 apart and still match,
// 0x00 and 0x41 do not.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (const int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > ChannelTolerance) return false;
  return true;
}

// One bright channel is enough to rule a pixel out, so the red 0xC62828 is not text: its red
// channel is 198.
bool Dark(std::uint32_t colour) {
  return Channel(colour, 0) < DarkChannel && Channel(colour, 8) < DarkChannel &&
         Channel(colour, 16) < DarkChannel;
}

// A band of rows of a picture's box that holds dark pixels, and where they start and end.
struct TextBand {
  int top = 0, bottom = 0;  // rows [top, bottom)
  int left = 0, right = 0;  // columns [left, right)
};

// Bands come out from top to bottom, and one row without dark pixels is enough to end a band.
template <typename IsDark>
std::vector<TextBand> TextBands(const Box& box, IsDark isDark) {
  std::vector<TextBand> bands;
  bool inBand = false;
  for (int y = box.top; y < box.Bottom(); ++y) {
    // Starting with the edges crossed makes a row without dark pixels leave right at or below
    // left, which is the test for an empty row.
    int left = box.left + box.width, right = box.left;
    for (int x = box.left; x < box.left + box.width; ++x)
      if (isDark(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
    const bool dark = right > left;
    // The new band is pushed with no height; the block below gives it this row at once, so a band
    // touching the box's bottom needs no closing step.
    if (dark && !inBand) bands.push_back({y, y, left, right});
    if (dark) {
      TextBand& band = bands.back();
      band.bottom = y + 1;
      band.left = std::min(band.left, left);
      band.right = std::max(band.right, right);
    }
    inBand = dark;
  }
  return bands;
}

// The list must not be empty, since front() is read first; CountersDifference returns before this
// when it has no bands.
int LeftOf(const std::vector<TextBand>& bands) {
  int left = bands.front().left;
  for (const TextBand& band : bands) left = std::min(left, band.left);
  return left;
}

}  // namespace

void StationWindowTest::SetUp() {
  ProgramWindowTest::SetUp();
  storeLocation_ = (Folder() / "quorva-results.sqlite").string();
  WritePlan({});
}

// Opening the file truncates it, so a test can call this again with other settings before it
// starts the station.
void StationWindowTest::WritePlan(const PlanSettings& settings) {
  std::string mask;
  // Every sweep frequency gets the same limits, 4 dB either side of the 80 dB level; the cast
  // drops any fraction of a hertz.
  for (const double f : analysis::SweepFrequencies)
    mask += std::string(mask.empty() ? "" : ", ") +
            "{\"frequency_hz\": " + std::to_string(static_cast<int>(f)) +
            ", \"lower\": 76, \"upper\": 84}";
  std::ofstream plan(Folder() / "plan.json");
  plan << "{\"name\": \"line test\", \"program\": \""
       << (programs::BinDir() / "Calib102.OUT").string() << "\",\n"
       << " \"serial_pattern\": \"QV2-[0-9]{4}\",\n"
       << (settings.calibrationRequired ? " \"calibration\": {\"max_age_hours\": 24},\n" : "")
       << " \"steps\": [\n"
       << "  {\"name\": \"left 1 kHz\", \"type\": \"tone\", \"channel\": 1, \"frequency_hz\": "
          "1000, \"level_db\": 80, \"microphone\": 1, \"settle_ms\": "
       << settings.settleMs
       << ", \"limits\": {\"level_db_spl\": {\"lower\": 76, \"upper\": 84}}},\n"
       << "  {\"name\": \"left sweep\", \"type\": \"sweep\", \"channel\": 1, \"level_db\": 80, "
          "\"settle_ms\": "
       << settings.sweepSettleMs << ", \"limits\": {\"mask\": [" << mask << "]}}]}\n";
}

void StationWindowTest::StartStation(QStringList extraArguments, QProcessEnvironment extra) {
  QStringList arguments = {"plan.json", "--operator", "Tester", "--station", "line-1"};
  arguments += extraArguments;
  Start(StationWindow, arguments, extra);
  // Drawn, and so with the serial field focused: a scanner's keys before that would be lost.
  ASSERT_TRUE(WaitForPanel(stationwindow::WaitingColour, programs::StartUpMs)) << "not drawn";
}

// A failed ASSERT leaves only this function, not the test that called it.
void StationWindowTest::Scan(const std::string& serial) {
  ASSERT_TRUE(driver_->Type(serial));
  ASSERT_TRUE(driver_->Key("Return"));
}

// Only the sleeps are counted, so the real wait can exceed ms by the time the captures take. A
// failed capture or too small a panel is simply tried again.
std::optional<Picture> StationWindowTest::WaitForPanel(std::uint32_t colour, int ms) {
  for (int waited = 0; waited < ms; waited += programs::PollMs) {
    if (std::optional<Picture> picture = driver_->Capture(main_)) {
      if (const std::optional<Box> panel = PanelBox(*picture, colour))
        if (panel->height >= picture->height * PanelHeightShare) return picture;
    }
    QThread::msleep(programs::PollMs);
  }
  return std::nullopt;
}

// Colours must match exactly here, unlike in PanelDifference.
std::optional<Box> StationWindowTest::PanelBox(const Picture& picture, std::uint32_t colour) {
  std::optional<Box> box;
  for (int y = 0; y < picture.height; ++y) {
    int count = 0, left = picture.width, right = -1;
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) != colour) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (count < picture.width * PanelRowShare) continue;
    // Left and width come from the first row that qualifies. Height reaches to the last one, so
    // rows in between that large text pushes under half are still inside the box.
    if (!box) box = Box{left, y, right - left + 1, 0};
    box->height = y - box->top + 1;
  }
  return box;
}

double StationWindowTest::PanelDifference(const Picture& picture, const Box& panel,
                                          const stationwindow::VerdictView& view) {
  stationwindow::VerdictPanel drawn;
  drawn.resize(panel.width, panel.height);
  drawn.Show(view);
  // RGB32 keeps an opaque alpha byte, which the mask below removes before the colours are
  // compared.
  const QImage image = drawn.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < panel.height; ++y)
    for (int x = 0; x < panel.width; ++x)
      if (!Near(picture.At(panel.left + x, panel.top + y), image.pixel(x, y) & 0xFFFFFF))
        ++differing;
  return static_cast<double>(differing) / (static_cast<double>(panel.width) * panel.height);
}

double StationWindowTest::CountersDifference(const Picture& picture, const Box& panel,
                                             const std::string& text) {
  const std::optional<Box> columns = AttemptsColumns(picture, panel);
  // 1.0 is the worst result, so a caller that polls for a small difference goes on polling.
  if (!columns) return 1.0;
  const int right = columns->left + columns->width;
  const Box shift{right, 0, picture.width - right, panel.top};
  std::vector<TextBand> shown =
      TextBands(shift, [&](int x, int y) { return Dark(picture.At(x, y)); });

  QLabel label;
  QFont body = label.font();
  body.setPointSize(BodyPoints);
  label.setFont(body);
  label.setText(QString::fromStdString(text));
  label.adjustSize();
  const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto drawnDark = [&](int x, int y) { return Dark(image.pixel(x, y) & 0xFFFFFF); };
  const std::vector<TextBand> drawn = TextBands({0, 0, image.width(), image.height()}, drawnDark);
  // The counters are the shift box's last lines: its title and whatever stands above are not.
  if (drawn.empty() || shown.size() < drawn.size()) return 1.0;
  // With 8 bands shown and 6 drawn, the first 2 go. The size check above keeps this from reaching
  // before the beginning.
  shown.erase(shown.begin(), shown.end() - static_cast<std::ptrdiff_t>(drawn.size()));

  // One left edge for all lines cancels the label's position in the window but still counts a line
  // that is indented differently from the others.
  const int shownLeft = LeftOf(shown), drawnLeft = LeftOf(drawn);
  double largest = 0.0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // The larger extent of the two is scanned, so strokes that only one side has count as
    // differing; the bounds checks below cover the overhang.
    const int height = std::max(shown[i].bottom - shown[i].top, drawn[i].bottom - drawn[i].top);
    const int width = std::max(shown[i].right - shownLeft, drawn[i].right - drawnLeft);
    int differing = 0, dark = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int px = shownLeft + x, py = shown[i].top + y;
        const bool inShown = px < picture.width && py < panel.top && Dark(picture.At(px, py));
        const int ix = drawnLeft + x, iy = drawn[i].top + y;
        const bool inDrawn = ix < image.width() && iy < image.height() && drawnDark(ix, iy);
        differing += inShown != inDrawn;
        // Dividing by pixels dark in either picture keeps the background from diluting the share:
        // 10 differing of 200 dark give 0.05.
        dark += inShown || inDrawn;
      }
    // The worst line decides, so one wrong figure is not averaged away by the lines that match.
    largest = std::max(largest, dark == 0 ? 1.0 : static_cast<double>(differing) / dark);
  }
  return largest;
}

int StationWindowTest::TextLines(const Picture& picture, const Box& box) {
  int lines = 0;
  bool inLine = false;
  for (int y = box.top; y < box.Bottom(); ++y) {
    bool dark = false;
    for (int x = box.left; x < box.left + box.width && !dark; ++x) dark = Dark(picture.At(x, y));
    if (dark && !inLine) ++lines;
    inLine = dark;
  }
  return lines;
}

// Needs runs of at least 1, as back() is read once the count is reached. More runs than asked for,
// the last one complete, give false at once instead of waiting on.
bool StationWindowTest::WaitForVerdicts(const std::string& serial, std::size_t runs) {
  for (int waited = 0; waited < VerdictMs; waited += programs::PollMs) {
    const std::vector<store::RunSummary> kept = OpenStore()->ListRuns({.serial = serial});
    if (kept.size() >= runs && kept.back().outcome != store::RunOutcome::Incomplete)
      return kept.size() == runs;
    QThread::msleep(programs::PollMs);
  }
  return false;
}

// On a timeout the last count seen is returned, or -1 if no capture succeeded, so the caller's
// EXPECT_EQ reports what was there.
int StationWindowTest::WaitForTextLines(const Box& box, int lines, int ms) {
  int seen = -1;
  for (int waited = 0; waited < ms; waited += programs::PollMs) {
    if (const std::optional<Picture> picture = driver_->Capture(main_)) {
      seen = TextLines(*picture, box);
      if (seen == lines) return seen;
    }
    QThread::msleep(programs::PollMs);
  }
  return seen;
}

std::unique_ptr<store::ResultsStore> StationWindowTest::OpenStore() {
  return store::ResultsStore::Open(storeLocation_, store::StoreAccess::Write);
}

std::vector<store::RunSummary> StationWindowTest::StoredRuns() { return OpenStore()->ListRuns({}); }

// The attempts' table's columns, above the panel: the white area across the window's middle on
// a line through the middle band.
std::optional<Box> AttemptsColumns(const programs::Picture& picture, const Box& panel) {
  constexpr int Above = 40;
  constexpr std::uint32_t White = 0xFFFFFF;
  // The panel must start at least 40 rows down. The walk from the middle stops at the first pixel
  // that is not pure white, and a middle pixel of another colour gives no box.
  const int y = panel.top - Above;
  int left = picture.width / 2, right = picture.width / 2;
  if (picture.At(left, y) != White) return std::nullopt;
  while (left > 0 && picture.At(left - 1, y) == White) --left;
  while (right + 1 < picture.width && picture.At(right + 1, y) == White) ++right;
  return Box{left, 0, right - left + 1, panel.top};
}

bool ToneOffThenClosed(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back() != "QV_Close") return false;
  std::string lastPayload;
  // Each tone command overwrites the payload, so the last one decides: a tone followed by silence
  // passes, the reverse fails. With no tone command the payload stays empty and the result is
  // false.
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i] == ToneCommand) lastPayload = lines[i - 1];
  return lastPayload == SilentTone;
}

// The prefix check skips a tone command whose preceding line is not a payload of this kind.
bool TonePlayed(const std::vector<std::string>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i] == ToneCommand && lines[i - 1].starts_with(TonePayload) &&
        lines[i - 1] != SilentTone)
      return true;
  return false;
}

bool DeviceOpened(const std::vector<std::string>& lines) {
  return programs::CountLinesStartingWith(lines, "QV_Initialize") > 0;
}

}  // namespace stationtests
