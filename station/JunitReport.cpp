/*
 * Writes the run as one XML document, top to bottom into a string stream: the suite's opening tags
 * with their counts, the run's identity as properties, then a test case for each step. Free text
 * goes through EscapeMarkup, either in Attribute or as the failure's content. The failure count
 * comes from the steps' stored verdicts, while the failure elements come from the points'
 * verdicts, so both must be set before the call.
 */
#include "station/JunitReport.h"

#include <sstream>
#include <string>

#include "station/CalibrationText.h"
#include "station/MarkupText.h"
#include "station/PointText.h"

namespace station {

namespace {

// Each comparison adds 0 or 1.
std::size_t FailingPoints(const StepResult& step) {
  std::size_t failing = 0;
  for (const PointResult& point : step.points) failing += point.verdict == Verdict::Fail;
  return failing;
}

// The leading blank lets calls be chained straight after an element's name. Only the value is
// escaped, so `name` must already be a valid attribute name.
std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + EscapeMarkup(value) + "\"";
}

}  // namespace

std::string JunitXml(const RunResult& run) {
  const RunIdentity& id = run.identity;
  // Counted ahead of the loop that writes the steps, because the opening tags carry the totals.
  // They count steps, not points: three steps, one of them with two failing points, give tests 3
  // and failures 1, with two failure elements.
  std::size_t failingSteps = 0;
  for (const StepResult& step : run.steps) failingSteps += step.verdict == Verdict::Fail;
  const std::string tests = std::to_string(run.steps.size());
  const std::string failures = std::to_string(failingSteps);
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites" << Attribute("name", id.planName) << Attribute("tests", tests)
      << Attribute("failures", failures) << ">\n"
      << "  <testsuite" << Attribute("name", id.planName + " " + id.serial)
      << Attribute("tests", tests) << Attribute("failures", failures) << Attribute("errors", "0")
      << Attribute("timestamp", id.startUtc) << Attribute("hostname", id.station) << ">\n"
      << "    <properties>\n";
  // Writes to `xml` at once, so it may only be called while the properties element is open.
  const auto property = [&](const char* name, const std::string& value) {
    xml << "      <property" << Attribute("name", name) << Attribute("value", value) << "/>\n";
  };
  property("serial", id.serial);
  property("operator", id.operatorName);
  property("station", id.station);
  property("start_utc", id.startUtc);
  property("end_utc", id.endUtc);
  property("plan_file", id.planFile);
  property("plan_sha256", id.planSha256);
  property("software_version", id.softwareVersion);
  property("device_library_version", id.deviceLibraryVersion);
  if (id.calibrations.empty()) property("calibration", NoCheckText);
  // The string behind c_str() is a temporary that lives until the whole call has ended, long
  // enough for `property` to write it.
  for (const CalibrationRecord& check : id.calibrations)
    property(("calibration_microphone_" + std::to_string(check.microphone)).c_str(),
             CheckText(check));
  for (const CorrectionUse& correction : id.corrections)
    property(("correction_microphone_" + std::to_string(correction.microphone)).c_str(),
             CorrectionText(correction));
  // A run without a verdict still gets the property, with an empty value.
  property("verdict", run.verdict ? VerdictText(*run.verdict) : "");
  xml << "    </properties>\n";
  for (const StepResult& step : run.steps) {
    xml << "    <testcase" << Attribute("name", step.name)
        << Attribute("classname", id.planName + "." + StepKindName(step.kind));
    // A step without a failing point, or without points at all, is closed as an empty element.
    if (FailingPoints(step) == 0) {
      xml << "/>\n";
      continue;
    }
    xml << ">\n";
    for (const PointResult& point : step.points) {
      if (point.verdict == Verdict::Pass) continue;
      const std::string message = FailureText(point);
      xml << "      <failure" << Attribute("message", message) << Attribute("type", "limit") << ">"
          << EscapeMarkup(message) << "</failure>\n";
    }
    xml << "    </testcase>\n";
  }
  xml << "  </testsuite>\n</testsuites>\n";
  return xml.str();
}

}  // namespace station
