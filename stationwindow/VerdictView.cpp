/*
 * Turns the state of a run into the texts and the colour kind that the panel shows. ViewOfRun
 * handles a finished run and builds a row for each failing point through RowOf and LimitText; the
 * other view functions fill in fixed wording. SweepToShow separately picks the curve to draw. The
 * results are values that keep no reference to the run.
 */
#include "stationwindow/VerdictView.h"

#include "station/FailingPoints.h"
#include "station/PointText.h"

namespace stationwindow {

namespace {

std::string WithUnit(std::optional<double> value, station::Quantity quantity) {
  return station::FigureText(value) + " " + station::QuantityUnit(quantity);
}

// Reads through the step and point pointers, which must still be valid here; the row itself holds
// only copied text.
FailingRow RowOf(const station::FailingPoint& failing) {
  const station::PointResult& point = *failing.point;
  FailingRow row;
  row.step = failing.step->name;
  row.quantity = std::string(station::QuantityName(point.quantity)) + " at " +
                 station::FigureText(point.frequencyHz) + " Hz";
  row.value = WithUnit(point.statistics.mean, point.quantity);
  row.limit = LimitText(point);
  row.margin = station::FigureText(point.margin);
  return row;
}

}  // namespace

std::string LimitText(const station::PointResult& point) {
  const station::Limits& limits = point.limits;
  // The first match wins: a range, then a single bound, and the deviation limit only when the
  // point has neither bound. A range names its unit once, after the upper figure.
  if (limits.lower && limits.upper)
    return station::FigureText(limits.lower) + " to " + WithUnit(limits.upper, point.quantity);
  if (limits.lower) return "at least " + WithUnit(limits.lower, point.quantity);
  if (limits.upper) return "at most " + WithUnit(limits.upper, point.quantity);
  if (point.standardDeviationLimit)
    return "deviation at most " + WithUnit(point.standardDeviationLimit, point.quantity);
  return "-";
}

VerdictView WaitingView() { return {PanelKind::Waiting, "READY", "", "Scan a serial", {}}; }

// Shares the Waiting kind with the idle panel, so only the headline and serial tell the two apart.
VerdictView TestingView(const std::string& serial) {
  return {PanelKind::Waiting, "TESTING", serial, "", {}};
}

VerdictView ViewOfRun(const station::RunResult& run) {
  if (!run.verdict)
    return StationErrorView(run.identity.serial, "the run ended before its verdict");
  VerdictView view;
  view.serial = run.identity.serial;
  if (*run.verdict == station::Verdict::Pass) {
    view.kind = PanelKind::Pass;
    view.headline = "PASS";
    return view;
  }
  view.kind = PanelKind::Fail;
  view.headline = "FAIL";
  // Rows are added in the order received, which keeps the worst first.
  for (const station::FailingPoint& failing : station::FailingPointsWorstFirst(run))
    view.failing.push_back(RowOf(failing));
  return view;
}

VerdictView AbortedView(const std::string& serial) {
  return {PanelKind::Aborted,
          "ABORTED",
          serial,
          "Stopped by the operator: no verdict, the run is kept as incomplete. Scan again to "
          "test the unit.",
          {}};
}

VerdictView StationErrorView(const std::string& serial, const std::string& cause) {
  return {PanelKind::StationError,
          "STATION ERROR",
          serial,
          "No verdict for this unit: " + cause + ". Call the station's engineer.",
          {}};
}

std::optional<station::StepResult> SweepToShow(const station::RunResult& run) {
  std::optional<station::StepResult> shown;
  for (const station::StepResult& step : run.steps) {
    // Steps of other kinds are passed over. Sweeps that pass, fail and fail give the second; two
    // that pass give the second, as each overwrites the one before; no sweep gives none.
    if (step.kind != station::StepKind::Sweep) continue;
    if (step.verdict == station::Verdict::Fail) return step;
    shown = step;
  }
  return shown;
}

}  // namespace stationwindow
