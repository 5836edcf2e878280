// What the verdict panel shows after a run: PASS or FAIL of a unit with the points that failed,
// worst first, or an ending that is no verdict of the unit (an abort, a station error), which
// must never read as a FAIL.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/Results.h"

namespace stationwindow {

enum class PanelKind {
  Waiting,       // no unit tested yet, or the unit under test
  Pass,          // the unit passed, and the store keeps the run
  Fail,          // the unit failed, and the store keeps the run
  Aborted,       // the operator stopped the run: no verdict
  StationError,  // the station could not judge the unit (device, recording, store): no verdict
};

// A failing point as a row of the panel's table.
struct FailingRow {
  std::string step;      // the step's name
  std::string quantity;  // "level_db_spl at 1000.00 Hz"
  std::string value;     // "92.10 dB SPL"
  std::string limit;  // The sweep step whose curve the window draws: the first that failed, or else
                      // the last.
  std::optional<station::StepResult> SweepToShow(const station::RunResult& run);

  // "94.00 to 96.00 dB SPL"
  std::string margin;  // "-1.90", "-" without a value
};

struct VerdictView {
  PanelKind kind = PanelKind::Waiting;
  std::string headline;  // "PASS", "FAIL", "ABORTED", "STATION ERROR", "READY"
  std::string serial;
  // For an abort or a station error: what happened and what the store holds.
  std::string detail;
  std::vector<FailingRow> failing;  // worst first
};

// The panel before the first unit.
VerdictView WaitingView();
// The unit under test, its verdict to come.
VerdictView TestingView(const std::string& serial);
// A run with its verdict. A run without one is a station error.
VerdictView ViewOfRun(const station::RunResult& run);
VerdictView AbortedView(const std::string& serial);
// `cause`: what failed, as its message says it.
VerdictView StationErrorView(const std::string& serial, const std::string& cause);

// The sweep step whose curve the window draws: the first that failed, or else the last.
std::optional<station::StepResult> SweepToShow(const station::RunResult& run);

// "94.00 to 96.00 dB SPL", "at least 94.00 dB SPL", "at most 3.00 %", "-" without limits.
std::string LimitText(const station::PointResult& point);

}  // namespace stationwindow
