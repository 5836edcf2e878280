// QuorvaStation as built, in a real window on a virtual display of its own, driven as a
// keyboard-wedge barcode scanner drives it: the serial typed, then Return. Its verdict is read
// from the window's pixels: the panel found by its colour and compared with the panel drawn here
// for the verdict expected.
#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stationwindow/VerdictView.h"
#include "store/ResultsStore.h"
#include "tests/programs/ProgramWindows.h"

namespace stationtests {

// A plan's steps: a tone settling `settleMs` on microphone 1 and a sweep on its mask settling
// `sweepSettleMs` at each point.
struct PlanSettings {
  int settleMs = 20;
  int sweepSettleMs = 1;
  bool calibrationRequired = false;
};

// A place in a picture and its size.
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  int Bottom() const { return top + height; }
};

class StationWindowTest : public programs::ProgramWindowTest {
 protected:
  void SetUp() override;

  // plan.json in the working folder; the serial pattern QV2-[0-9]{4}.
  void WritePlan(const PlanSettings& settings);
  // Starts QuorvaStation on plan.json as operator "Tester" at station "line-1".
  void StartStation(QStringList extraArguments = {}, QProcessEnvironment extra = {});
  // As a scanner: the serial typed and Return.
  void Scan(const std::string& serial);

  // The window's picture once `colour` fills at least the verdict panel's share of it.
  std::optional<programs::Picture> WaitForPanel(std::uint32_t colour, int ms);
  // Where `colour` fills whole rows of the picture: the verdict panel.
  static std::optional<Box> PanelBox(const programs::Picture& picture, std::uint32_t colour);
  // The share of the panel's pixels that differ from the panel drawn for `view` at its size.
  static double PanelDifference(const programs::Picture& picture, const Box& panel,
                                const stationwindow::VerdictView& view);
  // The lines of text in the picture's box: bands of rows that hold dark pixels.
  static int TextLines(const programs::Picture& picture, const Box& box);
  // The share of the dark pixels of the shift's counters, the last lines of text right of the
  // attempts' columns above the panel, that differ from the counters' label drawn here with
  // `text`, line by line: the largest share over the lines, 1 when the lines are not as many.
  static double CountersDifference(const programs::Picture& picture, const Box& panel,
                                   const std::string& text);
  // The lines of text in the window's box once there are `lines` of them, or after `ms` (a
  // table lays out its new rows after the event that gave them).
  int WaitForTextLines(const Box& box, int lines, int ms);

  // Whether the store holds `runs` runs of the serial, the latest with its verdict, within
  // VerdictMs.
  bool WaitForVerdicts(const std::string& serial, std::size_t runs);
  // The runs the station's store holds, by start.
  std::vector<store::RunSummary> StoredRuns();
  std::unique_ptr<store::ResultsStore> OpenStore();

  // Where the station writes: the file in the working folder unless a test gives it --store.
  std::string storeLocation_;
};

// The attempts' table's columns, above the panel: the white area across the window's middle on
// a line through the middle band.
std::optional<Box> AttemptsColumns(const programs::Picture& picture, const Box& panel);

// Whether the trace's last call is QV_Close, with the last tone command before it silent: the
// tone off, then the device closed.
bool ToneOffThenClosed(const std::vector<std::string>& lines);
// Whether the trace holds a tone command that plays.
bool TonePlayed(const std::vector<std::string>& lines);
// Whether the device was opened at all.
bool DeviceOpened(const std::vector<std::string>& lines);

// A verdict comes within this of its scan, for plans of short settles.
inline constexpr int VerdictMs = 20000;
// The panel drawn here and the one on the display differ only where their fonts' edges do.
inline constexpr double SamePanel = 0.03;

}  // namespace stationtests
