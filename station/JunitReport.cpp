/*
 * Builds the whole JUnit document in one string stream, front to back, from a finished run. The
 * suite's opening tag carries the totals, so the measured steps are walked once to sum failures
 * and time before anything is written, and again to write their test cases. Steps not run follow
 * as skipped cases. Run values reach the markup through Attribute or EscapeMarkup, so a serial or
 * step name cannot break the document.
 */
#include "station/JunitReport.h"

#include <sstream>
#include <string>
#include <vector>

#include "station/IdentityLines.h"
#include "station/MarkupText.h"
#include "station/PointText.h"

namespace station {

namespace {

// The schema's time: seconds as a decimal, no exponent.
constexpr int TimeDecimals = 3;
// The schema's host when the station has no name.
constexpr const char* UnnamedHost = "localhost";
// The schema's timestamp has no time zone; the run's start is UTC, as its property says.
constexpr char UtcDesignator = 'Z';

// Starts with a blank, so calls can be chained straight after an element's name. Only the value is
// escaped; the name must already be valid XML.
std::string Attribute(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + EscapeMarkup(value) + "\"";
}

// Fixed notation keeps an exponent out for very small or large times: 1.5 gives "1.500".
std::string Seconds(double seconds) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(TimeDecimals);
  text << seconds;
  return text.str();
}

std::string Timestamp(std::string utc) {
  if (!utc.empty() && utc.back() == UtcDesignator) utc.pop_back();
  return utc;
}

// The step's failure: how many points fail and the first of them as its message, every one of
// them a line of its text.
void WriteFailure(std::ostream& xml, const StepResult& step) {
  std::vector<std::string> lines;
  for (const PointResult& point : step.points)
    if (point.verdict == Verdict::Fail) lines.push_back(FailureText(point));
  // Keeps lines.front() below valid when a step is marked failed but none of its points is.
  if (lines.empty()) lines.push_back("the step fails");
  // With three failing points the message reads "3 points fail; " and then the first one's text; a
  // single failure stands without a count.
  const std::string message = lines.size() == 1
                                  ? lines.front()
                                  : std::to_string(lines.size()) + " points fail; " + lines.front();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  xml << "      <failure" << Attribute("message", message) << Attribute("type", "limit") << ">"
      << EscapeMarkup(text) << "</failure>\n";
}

}  // namespace

std::string JunitXml(const RunResult& run) {
  const RunIdentity& id = run.identity;
  std::size_t failingSteps = 0;
  double seconds = 0.0;
  for (const StepResult& step : run.steps) {
    // The comparison adds 1 for a failing step and 0 otherwise.
    failingSteps += step.verdict == Verdict::Fail;
    seconds += step.seconds;
  }
  // Skipped steps count as tests too: three measured and two not run give tests 5, skipped 2.
  const std::string tests = std::to_string(run.steps.size() + run.notRun.size());
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites>\n"
      << "  <testsuite" << Attribute("name", id.planName + " " + id.serial)
      << Attribute("package", id.planName) << Attribute("id", "0") << Attribute("tests", tests)
      << Attribute("failures", std::to_string(failingSteps)) << Attribute("errors", "0")
      << Attribute("skipped", std::to_string(run.notRun.size()))
      << Attribute("time", Seconds(seconds)) << Attribute("timestamp", Timestamp(id.startUtc))
      << Attribute("hostname", id.station.empty() ? UnnamedHost : id.station) << ">\n"
      << "    <properties>\n";
  const auto property = [&](const std::string& name, const std::string& value) {
    xml << "      <property" << Attribute("name", name) << Attribute("value", value) << "/>\n";
  };
  for (const IdentityLine& line : IdentityLines(id)) property(line.key, line.value);
  // A run without a verdict still gets the property, with an empty value.
  property("verdict", run.verdict ? VerdictText(*run.verdict) : "");
  xml << "    </properties>\n";
  for (const StepResult& step : run.steps) {
    xml << "    <testcase" << Attribute("name", step.name)
        << Attribute("classname", id.planName + "." + StepKindName(step.kind))
        << Attribute("time", Seconds(step.seconds));
    if (step.verdict == Verdict::Pass) {
      xml << "/>\n";
      continue;
    }
    xml << ">\n";
    WriteFailure(xml, step);
    xml << "    </testcase>\n";
  }
  // The last measured step is where the run stopped; back() needs the check for a run without
  // steps.
  const std::string stoppedAt = run.steps.empty() ? "" : std::to_string(run.steps.back().index);
  for (const StepNotRun& step : run.notRun)
    xml << "    <testcase" << Attribute("name", step.name)
        << Attribute("classname", id.planName + "." + StepKindName(step.kind))
        << Attribute("time", Seconds(0.0)) << ">\n      <skipped"
        << Attribute("message", "not run: --stop-on-fail ended the run at step " + stoppedAt)
        << "/>\n    </testcase>\n";
  // The schema requires both, empty or not.
  xml << "    <system-out/>\n    <system-err/>\n  </testsuite>\n</testsuites>\n";
  return xml.str();
}

}  // namespace station
