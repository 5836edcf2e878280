/*
 * Writes a run as plain text to a stream; TextReport collects the same output in a string.
 * WriteTextReport calls the small writers in the order of the page, and its column headings use
 * the same widths and alignment as WritePoint, so a column changed in one must be changed in the
 * other. The failing points are worked out twice from the same run, for the list at the top and
 * for the count beside the verdict.
 */
#include "station/TextReport.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "conversions/Conversions.h"
#include "station/FailingPoints.h"
#include "station/IdentityLines.h"
#include "station/PointText.h"

namespace station {

namespace {

constexpr int QuantityWidth = 20;
constexpr int FigureWidth = 10;
constexpr std::size_t IdentityNameWidth = 12;

std::string LeftAligned(const std::string& text, std::size_t width) {
  // Padding only adds: a text as wide as its column or wider comes back whole, with no blank after
  // it.
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string RightAligned(const std::string& text) {
  const std::size_t width = FigureWidth;
  // A figure that fills its column gets one blank in front so that it cannot run into its
  // neighbour; 10 characters become 11, and the row grows instead of losing digits.
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

void WriteIdentity(std::ostream& out, const RunIdentity& id) {
  out << "Production test \"" << id.planName << "\"\n";
  for (const IdentityLine& line : IdentityLines(id))
    out << "  " << LeftAligned(line.label, IdentityNameWidth)
        << (line.text.empty() ? "-" : line.text) << '\n';
}

void WritePoint(std::ostream& out, const PointResult& point) {
  const bool fails = point.verdict == Verdict::Fail;
  // The four blanks are as wide as FailMarkStart, so passing and failing rows keep their columns
  // in line.
  out << (fails ? FailMarkStart : "    ")
      << LeftAligned(QuantityName(point.quantity), QuantityWidth)
      << RightAligned(FigureText(point.frequencyHz))
      << RightAligned(FigureText(point.statistics.mean))
      << RightAligned(FigureText(point.limits.lower))
      << RightAligned(FigureText(point.limits.upper)) << RightAligned(FigureText(point.margin))
      << RightAligned(conversions::IntToStr(point.statistics.count))
      << RightAligned(FigureText(point.statistics.standardDeviation))
      << RightAligned(FigureText(point.standardDeviationLimit)) << "  "
      << VerdictText(point.verdict) << (fails ? FailMarkEnd : "") << '\n';
}

std::string PointsText(std::size_t count) {
  // Both callers ask only for a count above zero, so "0 points fail" is not written.
  return conversions::IntToStr(static_cast<std::int64_t>(count)) +
         (count == 1 ? " point fails" : " points fail");
}

// First of all, what a person at the line must see: the points that fail, worst first, and the
// steps a stopped run did not measure.
void WriteWhatFailed(std::ostream& out, const RunResult& run) {
  const std::vector<FailingPoint> failing = FailingPointsWorstFirst(run);
  // With nothing to tell, even the closing blank line is left out and the report opens with the
  // identity.
  if (failing.empty() && run.notRun.empty()) return;
  if (!failing.empty()) {
    out << "FAILING: " << PointsText(failing.size()) << ", worst first\n";
    for (const FailingPoint& f : failing)
      out << "  step " << f.step->index << " \"" << f.step->name << "\": " << FailureText(*f.point)
          << '\n';
  }
  if (!run.notRun.empty()) {
    // Reading steps.back() relies on a run with steps left over having measured at least one; the
    // last measured step is named as the one it stopped at.
    out << "NOT RUN: --stop-on-fail ended the run at step " << run.steps.back().index << '\n';
    for (const StepNotRun& step : run.notRun)
      out << "  step " << step.index << " \"" << step.name << "\" (" << StepKindName(step.kind)
          << ")\n";
  }
  out << '\n';
}

}  // namespace

std::string TextReport(const RunResult& run) {
  std::ostringstream out;
  WriteTextReport(out, run);
  return out.str();
}

void WriteTextReport(std::ostream& out, const RunResult& run) {
  WriteWhatFailed(out, run);
  WriteIdentity(out, run.identity);
  for (const StepResult& step : run.steps) {
    out << "\nStep " << step.index << " \"" << step.name << "\" (" << StepKindName(step.kind)
        << "): " << VerdictText(step.verdict) << '\n';
    out << "    " << LeftAligned("quantity", QuantityWidth) << RightAligned("Hz")
        << RightAligned("value") << RightAligned("lower") << RightAligned("upper")
        << RightAligned("margin") << RightAligned("n") << RightAligned("sd")
        << RightAligned("sd limit") << "  verdict\n";
    for (const PointResult& point : step.points) WritePoint(out, point);
  }
  const std::size_t failing = FailingPointsWorstFirst(run).size();
  // The run's verdict is optional, and a run without one prints "none".
  out << "\nVERDICT: " << (run.verdict ? VerdictText(*run.verdict) : "none");
  if (failing > 0) out << " (" << PointsText(failing) << ")";
  out << '\n';
}

}  // namespace station
