/*
 * Builds the list of units and the page of a single unit. Both functions append HTML to a string
 * and hand it to PageDocument, taking link targets from PageLinks. UnitPage goes through the
 * attempts once and fills two strings, the table and the step sections below it, which are joined
 * by a shared anchor for each run.
 */
#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "station/PointText.h"
#include "store/StoredNames.h"

namespace lineview {

namespace {

// An outcome other than Pass or Fail is styled as incomplete, including one added later; the
// visible word still comes from OutcomeName.
std::string OutcomeCell(store::RunOutcome outcome) {
  const std::string name = store::OutcomeName(outcome);
  const char* css = outcome == store::RunOutcome::Pass   ? "pass"
                    : outcome == store::RunOutcome::Fail ? "fail"
                                                         : "incomplete";
  return std::string("<td class=\"outcome ") + css + "\">" + name + "</td>";
}

// Returns unescaped text, so callers wrap the result in Text.
std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

std::string StepTable(const station::RunResult& run) {
  std::string html =
      "<table class=\"steps\">\n<tr><th>step</th><th class=\"name\">name</th><th class=\"name\">"
      "kind</th><th>points</th><th class=\"name\">verdict</th><th class=\"name\">failing points"
      "</th></tr>\n";
  for (const station::StepResult& step : run.steps) {
    std::string failing;
    // Each failure text is escaped by itself before joining; escaping the joined string would show
    // the line breaks as text.
    for (const station::PointResult& point : step.points)
      if (point.verdict == station::Verdict::Fail)
        failing += (failing.empty() ? "" : "<br>") + Text(station::FailureText(point));
    // Every verdict but Pass is styled as a failure, even when no point failed; the last cell then
    // holds a dash.
    const bool pass = step.verdict == station::Verdict::Pass;
    html += std::string("<tr") + (pass ? "" : " class=\"fail\"") + "><td>" +
            std::to_string(step.index) + "</td><td class=\"name\">" + Text(step.name) +
            "</td><td class=\"name\">" + station::StepKindName(step.kind) + "</td><td>" +
            std::to_string(step.points.size()) + "</td><td class=\"name " +
            (pass ? "pass" : "fail") + "\">" + station::VerdictText(step.verdict) +
            "</td><td class=\"name\">" + (failing.empty() ? "-" : failing) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

std::string UnitsPage(const std::vector<UnitRow>& units, const UnitsShown& shown,
                      const PageLinks& links) {
  std::string body;
  if (links.TakesQueries()) {
    // No action: the form asks this page again, from the serial searched for.
    body +=
        "<form method=\"get\"><label>from serial <input type=\"search\" name=\"serial\""
        " value=\"" +
        Text(shown.searched.value_or("")) +
        "\"></label><button type=\"submit\">Find</button></form>\n";
  }
  // Assumes that the pages before were full: page 3 starts at 2 * 100 + 1 = 201, and with 40 units
  // reads "Units 201 to 240". The page number must be at least 1, or the unsigned subtraction
  // wraps.
  const std::size_t first = (shown.page - 1) * UnitsPerPage + 1;
  body += "<p class=\"note\" id=\"units-shown\">";
  // Without this case an empty first page would read "Units 1 to 0".
  if (units.empty()) {
    body += "No units";
  } else {
    body += "Units " + std::to_string(first) + " to " + std::to_string(first + units.size() - 1);
  }
  body += shown.searched ? Text(" from the serial '" + *shown.searched + "' on") : std::string();
  body += ", by serial, " + std::to_string(UnitsPerPage) + " a page.</p>\n";
  body +=
      "<table id=\"units\">\n<tr><th class=\"name\">serial</th><th>attempts</th>"
      "<th class=\"name\">latest start (UTC)</th><th class=\"name\">plan</th>"
      "<th class=\"name\">station</th><th>latest outcome</th></tr>\n";
  for (const UnitRow& unit : units) {
    const station::RunIdentity& id = unit.latest.identity;
    body += "<tr><td class=\"name\">" + Link(links.Unit(unit.serial), unit.serial) + "</td><td>" +
            std::to_string(unit.attempts) + "</td><td class=\"name\">" + Text(id.startUtc) +
            "</td><td class=\"name\">" + Text(id.planName) + "</td><td class=\"name\">" +
            Text(OrDash(id.station)) + "</td>" + OutcomeCell(unit.latest.outcome) + "</tr>\n";
  }
  body += "</table>\n<p class=\"pages\">";
  // Left out on the first page without a search, which is where the link leads. It also serves to
  // drop a search.
  if (shown.page > 1 || shown.searched) body += Link(links.Units(), "first units") + " ";
  // The next page starts after the last serial shown, not at a counted offset; the page number is
  // passed on for the "Units ... to ..." text. The search is not carried along, as UnitsReply
  // refuses "serial" together with "after". The check for empty units protects back().
  if (shown.more && !units.empty())
    body += Link(links.UnitsAfter(units.back().serial, shown.page + 1), "next units");
  return PageDocument(links, "Units", body + "</p>\n");
}

// Attempts are numbered by position, so the caller must pass them earliest first. UnitReply
// answers an empty list itself, before calling this.
std::string UnitPage(const std::string& serial, const std::vector<store::StoredRun>& attempts,
                     const PageLinks& links) {
  std::string body = "<p class=\"note\">" + std::to_string(attempts.size()) +
                     " attempts, the first first.</p>\n<table id=\"attempts\">\n<tr><th>attempt"
                     "</th><th>run</th><th class=\"name\">start (UTC)</th><th class=\"name\">end "
                     "(UTC)</th><th class=\"name\">station</th><th class=\"name\">operator</th>"
                     "<th class=\"name\">plan</th><th>outcome</th><th class=\"name\">report</th>"
                     "</tr>\n";
  // Collected apart from body because the sections can only follow once the table of attempts is
  // closed.
  std::string steps;
  std::size_t attempt = 0;
  for (const store::StoredRun& run : attempts) {
    const station::RunIdentity& id = run.result.identity;
    // Used both as the target of the row's link and as the section's id, so the two must stay the
    // same: run 17 links to "#run-17" and its section has the id "run-17".
    const std::string anchor = "run-" + std::to_string(run.summary.id);
    ++attempt;
    body += "<tr><td>" + std::to_string(attempt) + "</td><td>" +
            Link("#" + anchor, std::to_string(run.summary.id)) + "</td><td class=\"time\">" +
            Text(id.startUtc) + "</td><td class=\"time\">" + Text(OrDash(id.endUtc)) +
            "</td><td class=\"name\">" + Text(OrDash(id.station)) + "</td><td class=\"name\">" +
            Text(OrDash(id.operatorName)) + "</td><td class=\"name\">" + Text(id.planName) +
            "</td>" + OutcomeCell(run.summary.outcome) + "<td class=\"name\">" +
            Link(links.Report(run.summary.id), "report") + "</td></tr>\n";
    steps += "<section class=\"attempt\" id=\"" + anchor + "\">\n<h2>Attempt " +
             std::to_string(attempt) + ": run " + std::to_string(run.summary.id) + ", " +
             Text(id.startUtc) + ", " + store::OutcomeName(run.summary.outcome) + "</h2>\n" +
             StepTable(run.result) + "</section>\n";
  }
  return PageDocument(links, "Unit " + serial, body + "</table>\n" + steps);
}

}  // namespace lineview
