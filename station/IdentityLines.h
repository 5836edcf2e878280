// The run's identity as every report lists it, in one place: a line per field, calibrator check
// and correction, in the reports' order, with the name each report gives it. A field added to
// RunIdentity is a line here, and so in every report.
#pragma once

#include <string>
#include <vector>

#include "station/Results.h"

namespace station {

struct IdentityLine {
  std::string key;      // the JSON report's key and the JUnit property's name: "start_utc"
  std::string label;    // the text report's: "start"
  std::string heading;  // the HTML page's: "Start (UTC)"
  std::string value;    // as the JSON and JUnit reports give it
  std::string shown;    // as the HTML page shows it: "quorva-measure 1.0"
  std::string text;     // as the text report gives it: "microphone 1: check 3 of ..."
  // A field of RunIdentity of its own, as against a calibrator check's or a correction's line
  // (which the JSON report gives as objects of their own).
  bool field = true;
};

std::vector<IdentityLine> IdentityLines(const RunIdentity& identity);

}  // namespace station
