/*
 * Turns the command line into the station's settings: at most one plan, and options that each fill
 * one field. Fields nobody gave keep their defaults, and a value that cannot be used ends the
 * reading with an ArgumentError that says what was wrong.
 */
#include "stationwindow/StationArguments.h"

#include <array>

#include "measure/OptionReader.h"
#include "measure/RunArguments.h"
#include "store/ResultsStore.h"
#include "store/StoreLocation.h"

namespace stationwindow {

namespace {

// A new option needs an entry here, a branch in the loop of ReadStationArguments and a mention in
// StationUsage.
constexpr std::array<measure::OptionSpec, 6> Options = {{
    {"--station"},
    {"--store"},
    {"--operator"},
    {"--shift-start"},
    {"--junit-folder"},
    {"--report-folder"},
}};

}  // namespace

StationArguments ReadStationArguments(const std::vector<std::string>& arguments, bool& help) {
  StationArguments read;
  // Set before the options are read, so that --store replaces it.
  read.store = store::DefaultStoreFile;
  help = measure::HelpAsked(arguments);
  // Asking for help wins over everything else: other arguments are not looked at, so mistakes in
  // them go unreported.
  if (help) return read;
  const measure::GivenArguments given = ReadArguments(
      arguments, Options,
      [](const std::string& name) { return "QuorvaStation takes no option '" + name + "'"; });
  if (given.positional.size() > 1)
    throw measure::ArgumentError("QuorvaStation takes one plan, not '" + given.positional[1] +
                                 "' too");
  // The plan may be left out; planFile then keeps its default.
  if (!given.positional.empty())
    read.planFile = measure::ReadFileName("the plan", given.positional[0]);
  for (const auto& [name, value] : given.options) {
    if (name == "--station") read.station = measure::PersonText(name, value);
    if (name == "--operator") read.operatorName = measure::PersonText(name, value);
    if (name == "--store") {
      if (value.empty())
        throw measure::ArgumentError("--store needs a file name or a postgresql:// URI");
      read.store = value;
    }
    if (name == "--shift-start") {
      // The time is read as a lower bound, and a result without a value means the text was neither
      // a date nor a UTC time.
      read.shiftStartUtc = store::ParseFilterTime(value, store::FilterBound::Lower);
      if (!read.shiftStartUtc)
        throw measure::ArgumentError("--shift-start: " + measure::Quoted(value) +
                                     " is no date (YYYY-MM-DD) or UTC time (YYYY-MM-DDTHH:MM:SSZ)");
    }
    if (name == "--junit-folder") read.junitFolder = measure::ReadFileName(name, value);
    if (name == "--report-folder") read.reportFolder = measure::ReadFileName(name, value);
  }
  return read;
}

std::string StationUsage() {
  return "usage: QuorvaStation [PLAN] [--station NAME] [--store LOCATION] [--operator NAME]\n"
         "                     [--shift-start TIME] [--junit-folder FOLDER]\n"
         "                     [--report-folder FOLDER]\n";
}

}  // namespace stationwindow
