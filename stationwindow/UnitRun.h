// One unit's run at the station, on the thread that calls it: the plan through the same station
// and measurement code as `quorva-measure run`, kept in the results store as it goes, and the
// reports asked for written under the serial's names. Whatever ends it, it ends with the tone off
// and the device closed, and says whether the unit has a verdict.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "station/Plan.h"
#include "station/Results.h"

namespace stationwindow {

// Told on the run's thread as the run goes.
class UnitRunEvents {
 public:
  virtual ~UnitRunEvents() = default;
  // `index` from 1, in the plan's order.
  virtual void StepStarted(std::int32_t index) = 0;
  // A measurement of the running step ended: its readings in one line.
  virtual void Reading(const std::string& text) = 0;
  virtual void StepFinished(const station::StepResult& step) = 0;
};

// What every run of the station shares.
struct StationSetup {
  station::Plan plan;
  std::string storeLocation;
  std::string station;
  // The folders a JUnit file and an HTML report of each run are written to, when asked.
  std::optional<std::filesystem::path> junitFolder;
  std::optional<std::filesystem::path> reportFolder;
};

enum class UnitEndingKind {
  Verdict,       // the unit is judged and the store keeps the run with its verdict
  Aborted,       // a stop was requested (measure/Interrupt.h): the store keeps it incomplete
  StationError,  // the station failed: no verdict, whatever the store holds
};

struct UnitEnding {
  UnitEndingKind kind = UnitEndingKind::StationError;
  std::optional<station::RunResult> run;  // with its verdict, for UnitEndingKind::Verdict
  // A station error's cause; for a verdict, a report that could not be written.
  std::string message;
};

// Runs the plan for the unit. A stop request withdrawn before this call aborts it once asked.
UnitEnding RunUnit(const StationSetup& setup, const std::string& serial,
                   const std::string& operatorName, UnitRunEvents& events);

}  // namespace stationwindow
