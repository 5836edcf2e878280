#include "tests/stationwindow/StationWindowFixture.h"

#include <QImage>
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
const std::string ToneCommand = "QV_DSPFuncTx 101 8";
const std::string TonePayload = "QV_PutByteArray 8 ";
const std::string SilentTone = "QV_PutByteArray 8 00 00 00 00 00 00 00 00";

int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

bool Near(std::uint32_t a, std::uint32_t b) {
  for (const int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > ChannelTolerance) return false;
  return true;
}

bool Dark(std::uint32_t colour) {
  return Channel(colour, 0) < DarkChannel && Channel(colour, 8) < DarkChannel &&
         Channel(colour, 16) < DarkChannel;
}

}  // namespace

void StationWindowTest::SetUp() {
  ProgramWindowTest::SetUp();
  WritePlan({});
}

void StationWindowTest::WritePlan(const PlanSettings& settings) {
  std::string mask;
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
          "\"settle_ms\": 1, \"limits\": {\"mask\": ["
       << mask << "]}}]}\n";
}

void StationWindowTest::StartStation(QStringList extraArguments, QProcessEnvironment extra) {
  QStringList arguments = {"plan.json", "--operator", "Tester", "--station", "line-1"};
  arguments += extraArguments;
  Start(StationWindow, arguments, extra);
  // Drawn, and so with the serial field focused: a scanner's keys before that would be lost.
  ASSERT_TRUE(WaitForPanel(stationwindow::WaitingColour, programs::StartUpMs)) << "not drawn";
}

void StationWindowTest::Scan(const std::string& serial) {
  ASSERT_TRUE(driver_->Type(serial));
  ASSERT_TRUE(driver_->Key("Return"));
}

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
  const QImage image = drawn.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < panel.height; ++y)
    for (int x = 0; x < panel.width; ++x)
      if (!Near(picture.At(panel.left + x, panel.top + y), image.pixel(x, y) & 0xFFFFFF))
        ++differing;
  return static_cast<double>(differing) / (static_cast<double>(panel.width) * panel.height);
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

bool StationWindowTest::WaitForVerdicts(const std::string& serial, std::size_t runs) {
  for (int waited = 0; waited < VerdictMs; waited += programs::PollMs) {
    const std::vector<store::RunSummary> kept = OpenStore()->ListRuns({.serial = serial});
    if (kept.size() >= runs && kept.back().outcome != store::RunOutcome::Incomplete)
      return kept.size() == runs;
    QThread::msleep(programs::PollMs);
  }
  return false;
}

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
  return store::ResultsStore::Open((Folder() / "quorva-results.sqlite").string(),
                                   store::StoreAccess::Write);
}

std::vector<store::RunSummary> StationWindowTest::StoredRuns() { return OpenStore()->ListRuns({}); }

bool ToneOffThenClosed(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back() != "QV_Close") return false;
  std::string lastPayload;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i] == ToneCommand) lastPayload = lines[i - 1];
  return lastPayload == SilentTone;
}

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
