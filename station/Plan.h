// A production test plan as read from its file: the DSP program, the steps in order and each
// step's limits. Plain values; PlanReader.h reads and checks them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "station/Results.h"
#include "station/steps/BalanceStep.h"
#include "station/steps/SweepStep.h"
#include "station/steps/ToneStep.h"

namespace station {

// The kinds of step, one file each (station/steps/): the closed set every dispatch on a step
// visits, so that a kind left out of one does not compile.
using StepSettings = std::variant<ToneStep, SweepStep, BalanceStep>;

struct PlanStep {
  std::string name;
  std::int32_t repeats = 1;
  // The step's object as the plan gives it, written compactly.
  std::string settingsJson;
  StepSettings settings;
};

// How old a microphone's latest passing calibrator check may be, as the plan gives it.
struct CheckAgeLimit {
  enum class Unit { Hours, Days };
  double count = 0.0;
  Unit unit = Unit::Hours;
  double Seconds() const;
  // "24 hours", "7 days"
  std::string Text() const;
};

// What a plan asks of one microphone's calibration.
struct MicrophoneDemand {
  std::optional<CheckAgeLimit> maxAge;
  std::optional<std::string> correctionFile;  // resolved against the plan's folder
};

// Microphones 1 and 2.
inline constexpr std::size_t MicrophoneCount = 2;

struct Plan {
  std::string name;
  std::string file;         // as named on the command line
  std::string text;         // the file's bytes
  std::string sha256;       // of `text`, lowercase hex
  std::string programFile;  // the DSP program, resolved against the plan's folder
  std::vector<PlanStep> steps;
  // What it asks of each microphone's calibration, at index microphone - 1.
  std::array<MicrophoneDemand, MicrophoneCount> calibration;
  std::vector<std::string> curveFiles;  // the reference curves the limits read, as resolved
  // An ECMAScript regular expression a unit's whole serial must match, when the plan gives one.
  std::optional<std::string> serialPattern;
};

// The microphones the plan's tone and sweep steps measure, in rising order.
std::vector<std::int32_t> MeasuredMicrophones(const Plan& plan);

}  // namespace station
