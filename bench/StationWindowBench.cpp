// The station's window during units' runs, in the same process on the offscreen platform with
// the simulated device: what the window's own thread works per run (its CPU time, which holds
// every event, paint and store query of the window; the run itself is on its own thread),
// against the run's length, and the event loop's longest stall during a run (the longest gap
// between two turns of a 1 ms timer). Goals: at most 2 % of the run, at most 50 ms.
//
//   station_window_bench [units]
#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/Sweep.h"
#include "measure/PlanRanges.h"
#include "station/PlanReader.h"
#include "stationwindow/StationWindow.h"
#include "stationwindow/StepTimes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DefaultUnits = 10;
constexpr double WorkGoalPercent = 2.0;
constexpr double StallGoalMs = 50.0;
constexpr int ProbeMs = 1;
constexpr int CheckMs = 20;
constexpr double PercentScale = 100.0;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A plan of the line's kind: a tone with a 200 ms settle, repeated twice, and a sweep.
std::string PlanText(const std::filesystem::path& program) {
  std::string mask;
  for (const double f : analysis::SweepFrequencies)
    mask += std::string(mask.empty() ? "" : ", ") +
            "{\"frequency_hz\": " + std::to_string(static_cast<int>(f)) +
            ", \"lower\": 70, \"upper\": 90}";
  return "{\"name\": \"bench\", \"program\": \"" + program.string() +
         "\", \"steps\": [{\"name\": \"tone\", \"type\": \"tone\", \"channel\": 1, "
         "\"frequency_hz\": 1000, \"level_db\": 80, \"settle_ms\": 200, \"repeats\": 2, "
         "\"limits\": {\"level_db_spl\": {\"lower\": 70, \"upper\": 90}}}, {\"name\": \"sweep\", "
         "\"type\": \"sweep\", \"channel\": 1, \"level_db\": 80, \"settle_ms\": 20, \"limits\": "
         "{\"mask\": [" +
         mask + "]}}]}";
}

struct RunFigures {
  double seconds = 0.0;
  double windowCpuSeconds = 0.0;
  double longestStallMs = 0.0;
};

// One unit scanned and run to its verdict; with `probe`, a 1 ms timer measures the stalls (and
// costs the window's thread its own work, so the work is measured without it).
RunFigures RunOne(stationwindow::StationWindow& window, QLineEdit& serial, const std::string& unit,
                  bool probe) {
  RunFigures figures;
  QEventLoop loop;
  QTimer check;
  Clock::time_point last = Clock::now();
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    const Clock::time_point now = Clock::now();
    figures.longestStallMs = std::max(figures.longestStallMs, Seconds(now - last) * 1000.0);
    last = now;
    if (!window.Busy()) loop.quit();
  });
  const double cpuBefore = ThreadCpuSeconds();
  const Clock::time_point start = Clock::now();
  serial.setText(QString::fromStdString(unit));
  emit serial.returnPressed();
  last = Clock::now();
  check.start(probe ? ProbeMs : CheckMs);
  loop.exec();
  figures.seconds = Seconds(Clock::now() - start);
  figures.windowCpuSeconds = ThreadCpuSeconds() - cpuBefore;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  QApplication application(argc, argv);
  const int units = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultUnits;
  const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("station_window_bench_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "plan.json") << PlanText(bin / "Calib102.OUT");

  stationwindow::StationSetup setup;
  setup.plan = station::ReadPlan((folder / "plan.json").string(), measure::PlanRanges());
  setup.storeLocation = (folder / "results.sqlite").string();
  setup.station = "bench";
  double waits = 0.0;
  for (const station::PlanStep& step : setup.plan.steps)
    waits += Seconds(stationwindow::ExpectedDuration(step));
  stationwindow::StationWindow window(setup, "bench", std::nullopt);
  window.resize(1280, 1000);
  window.show();
  QLineEdit* serial = nullptr;
  for (QLineEdit* field : window.findChildren<QLineEdit*>())
    if (field->accessibleName() == "serial") serial = field;
  if (serial == nullptr) return EXIT_FAILURE;

  double worstShare = 0.0, worstStall = 0.0, runSeconds = 0.0, cpuSeconds = 0.0;
  for (int i = 0; i < units; ++i) {
    const RunFigures work = RunOne(window, *serial, "W" + std::to_string(i), false);
    const RunFigures stall = RunOne(window, *serial, "S" + std::to_string(i), true);
    worstShare = std::max(worstShare, work.windowCpuSeconds / work.seconds);
    worstStall = std::max(worstStall, stall.longestStallMs);
    runSeconds += work.seconds;
    cpuSeconds += work.windowCpuSeconds;
  }
  std::filesystem::remove_all(folder);
  std::printf("units %d, the plan's waits %.3f s, a run %.3f s on average\n", units, waits,
              runSeconds / units);
  const double share = cpuSeconds / runSeconds;
  std::printf(
      "window's own work per run: %.2f ms, %.2f %% of the run on average (goal at most "
      "%.0f %%), %.2f %% at worst\n",
      cpuSeconds / units * 1000.0, share * PercentScale, WorkGoalPercent,
      worstShare * PercentScale);
  std::printf("event loop's longest stall during a run: %.1f ms (goal at most %.0f ms)\n",
              worstStall, StallGoalMs);
  const bool met = share * PercentScale <= WorkGoalPercent && worstStall <= StallGoalMs;
  return met ? EXIT_SUCCESS : EXIT_FAILURE;
}
