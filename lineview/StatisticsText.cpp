/*
 * Renders one LineStatistics in two ways: as tab-separated tables for reading and as an indented
 * JSON object for programs. Both entry points walk the same five lists in the same order, yields,
 * failing steps, failing points, capability and stations, and turn each row into output through
 * small overloaded helpers. The text side goes through Shown, which rounds, and the JSON side
 * through Json and Put, which hand numbers over unrounded. No state is kept between calls, but the
 * header strings and the helpers that fill the columns under them must change together.
 */
#include "lineview/StatisticsText.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "conversions/Conversions.h"

namespace lineview {
namespace {

using nlohmann::ordered_json;

// Decimals a person reads; the JSON keeps every digit.
constexpr int ShownDecimals = 4;

std::string Shown(double value) { return conversions::FormatFixed(value, ShownDecimals); }

// For values that carry no reason when absent, such as limits; a Figure has its own overload,
// which adds the reason.
std::string Shown(const std::optional<double>& value) { return value ? Shown(*value) : "-"; }

// An absent figure stays in one column, dash and reason together, so the columns after it keep
// their places.
std::string Shown(const Figure& figure) {
  return figure.value ? Shown(*figure.value) : "- (" + figure.undefinedBecause + ")";
}

std::string OrAll(const std::string& text) { return text.empty() ? "all" : text; }

// A point index of 0 means the key names a whole step, which fills three columns; any other index
// fills six. The failing steps table has a three-column header and the other point tables use
// PointHeader, so each list must hold keys of the matching kind for its rows to line up.
std::string PointText(const store::PointKey& key) {
  std::string text = key.plan + '\t' + std::to_string(key.stepIndex) + '\t' + key.stepName;
  if (key.pointIndex == 0) return text;
  return text + '\t' + std::to_string(key.pointIndex) + '\t' + key.quantity + '\t' +
         Shown(key.frequencyHz);
}

// The same six columns, in the same order, as PointText writes for a key with a non-zero point
// index.
constexpr const char* PointHeader = "plan\tstep\tstep_name\tpoint\tquantity\tfrequency_hz";
// Matches CapabilityText column for column; the capability table prints it twice, once for each
// set of runs.
constexpr const char* CapabilityHeader = "n\tmean\ts\tcpk";

std::string CapabilityText(const Capability& capability) {
  return std::to_string(capability.count) + '\t' + Shown(capability.mean) + '\t' +
         Shown(capability.standardDeviation) + '\t' + Shown(capability.cpk);
}

// Gives the number or null only; a caller that also wants the reason uses Put.
ordered_json Json(const Figure& figure) {
  if (figure.value) return *figure.value;
  return nullptr;
}

// A figure and, when it is absent, why.
void Put(ordered_json& object, const std::string& name, const Figure& figure) {
  // The name is present even when the figure is absent, so a program can look it up without
  // testing first. An absent cpk gives "cpk": null followed by "cpk_undefined_because" with the
  // reason.
  object[name] = Json(figure);
  if (!figure.value) object[name + "_undefined_because"] = figure.undefinedBecause;
}

// An empty station or day: every one.
ordered_json OrNull(const std::string& text) {
  // Null keeps a row over all stations or days apart from one that names a station or day; the
  // text tables write "all" there.
  if (text.empty()) return nullptr;
  return text;
}

ordered_json Json(const std::optional<double>& value) {
  if (value) return *value;
  return nullptr;
}

// The start of each row about a step or point: callers add their own fields to the returned
// object, so the key's fields sit flat beside them and come first, as ordered_json keeps insertion
// order.
ordered_json Json(const store::PointKey& key) {
  ordered_json object = {
      {"plan", key.plan}, {"step_index", key.stepIndex}, {"step_name", key.stepName}};
  // A step's object leaves these three names out altogether rather than setting them to null.
  if (key.pointIndex != 0) {
    object["point_index"] = key.pointIndex;
    object["quantity"] = key.quantity;
    object["frequency_hz"] = key.frequencyHz;
  }
  return object;
}

ordered_json Json(const Capability& capability) {
  // The double braces matter: a list holding one name and value pair becomes an object with one
  // member.
  ordered_json object = {{"count", capability.count}};
  Put(object, "mean", capability.mean);
  Put(object, "standard_deviation", capability.standardDeviation);
  Put(object, "cpk", capability.cpk);
  return object;
}

ordered_json Json(const ParetoRow& row) {
  ordered_json object = Json(row.key);
  object["units"] = row.units;
  object["runs"] = row.runs;
  return object;
}

}  // namespace

// Each table is a title line, a header line and its rows, with a blank line before the next title.
// An empty list still prints its title and header.
std::string StatisticsAsText(const LineStatistics& statistics) {
  std::ostringstream out;
  out << "yields (units by their first attempt's station and day)\n"
         "plan\tstation\tday\tunits\truns\tincomplete_runs\tfirst_completed\tfpy\tspy"
         "\tlast_completed\tlpy\n";
  for (const YieldRow& row : statistics.yields) {
    out << row.plan << '\t' << OrAll(row.station) << '\t' << OrAll(row.day) << '\t' << row.units
        << '\t' << row.runs << '\t' << row.incompleteRuns << '\t' << row.firstCompleted << '\t'
        << Shown(row.firstPassYield) << '\t' << Shown(row.secondPassYield) << '\t'
        << row.lastCompleted << '\t' << Shown(row.lastPassYield) << '\n';
  }
  out << "\nfailing steps (by units failed)\nplan\tstep\tstep_name\tunits\truns\n";
  for (const ParetoRow& row : statistics.steps) {
    out << PointText(row.key) << '\t' << row.units << '\t' << row.runs << '\n';
  }
  out << "\nfailing points (by units failed)\n" << PointHeader << "\tunits\truns\n";
  for (const ParetoRow& row : statistics.points) {
    out << PointText(row.key) << '\t' << row.units << '\t' << row.runs << '\n';
  }
  // The two capability groups carry the same column names, so only their order tells them apart:
  // every run first, then the passing runs. The rows below must keep that order.
  out << "\ncapability (every run | the failing runs left out)\n"
      << PointHeader << "\tlower\tupper\t" << CapabilityHeader << '\t' << CapabilityHeader
      << "\tunmeasured\tbeyond_limits\n";
  for (const CapabilityRow& row : statistics.capability) {
    out << PointText(row.key) << '\t' << Shown(row.lower) << '\t' << Shown(row.upper) << '\t'
        << CapabilityText(row.all) << '\t' << CapabilityText(row.passingRuns) << '\t'
        << row.unmeasured << '\t' << Shown(row.beyondLimitsShare) << '\n';
  }
  out << "\nstations (each against the others)\n"
      << PointHeader
      << "\tstation\tn\tmean\tothers_n\tothers_mean\tdifference\ttolerance_share\twelch_t\n";
  // Only count and mean are shown for each side; the limits, standard deviations and cpk of these
  // rows are found in the JSON alone.
  for (const StationRow& row : statistics.stations) {
    out << PointText(row.key) << '\t' << row.station << '\t' << row.atStation.count << '\t'
        << Shown(row.atStation.mean) << '\t' << row.others.count << '\t' << Shown(row.others.mean)
        << '\t' << Shown(row.difference) << '\t' << Shown(row.toleranceShare) << '\t'
        << Shown(row.welchT) << '\n';
  }
  return out.str();
}

std::string StatisticsAsJson(const LineStatistics& statistics) {
  ordered_json root = ordered_json::object();
  // Starting from array() makes an empty list print as [] rather than null. The reference is good
  // only until the next name is added to root: ordered_json keeps its members in a vector, which
  // may move them as it grows. So each list is filled completely before the next one is created.
  ordered_json& yields = root["yields"] = ordered_json::array();
  for (const YieldRow& row : statistics.yields) {
    // Holds the passed counts behind the yields as well, which the text table leaves out, so a
    // program can add rows together and work out a yield anew.
    ordered_json object = {{"plan", row.plan},
                           {"station", OrNull(row.station)},
                           {"day", OrNull(row.day)},
                           {"units", row.units},
                           {"runs", row.runs},
                           {"incomplete_runs", row.incompleteRuns},
                           {"first_completed", row.firstCompleted},
                           {"first_passed", row.firstPassed},
                           {"passed_by_second", row.passedBySecond},
                           {"last_completed", row.lastCompleted},
                           {"last_passed", row.lastPassed}};
    Put(object, "first_pass_yield", row.firstPassYield);
    Put(object, "second_pass_yield", row.secondPassYield);
    Put(object, "last_pass_yield", row.lastPassYield);
    yields.push_back(std::move(object));
  }
  ordered_json& steps = root["failing_steps"] = ordered_json::array();
  for (const ParetoRow& row : statistics.steps) steps.push_back(Json(row));
  ordered_json& points = root["failing_points"] = ordered_json::array();
  for (const ParetoRow& row : statistics.points) points.push_back(Json(row));
  ordered_json& capability = root["capability"] = ordered_json::array();
  for (const CapabilityRow& row : statistics.capability) {
    ordered_json object = Json(row.key);
    object["lower_limit"] = Json(row.lower);
    object["upper_limit"] = Json(row.upper);
    object["all_runs"] = Json(row.all);
    object["passing_runs"] = Json(row.passingRuns);
    object["unmeasured"] = row.unmeasured;
    Put(object, "beyond_limits_share", row.beyondLimitsShare);
    capability.push_back(std::move(object));
  }
  ordered_json& stations = root["stations"] = ordered_json::array();
  for (const StationRow& row : statistics.stations) {
    ordered_json object = Json(row.key);
    object["lower_limit"] = Json(row.lower);
    object["upper_limit"] = Json(row.upper);
    object["station"] = row.station;
    object["at_station"] = Json(row.atStation);
    object["others"] = Json(row.others);
    Put(object, "difference", row.difference);
    Put(object, "tolerance_share", row.toleranceShare);
    Put(object, "welch_t", row.welchT);
    stations.push_back(std::move(object));
  }
  // Indents by two spaces. The library throws here if a string is not valid UTF-8, so a badly
  // encoded name fails the whole output rather than one row.
  return root.dump(2) + '\n';
}

}  // namespace lineview
