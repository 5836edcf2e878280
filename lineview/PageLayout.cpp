/*
 * Builds the HTML frame around a page's body and formats the texts, links and numbers inside it. A
 * page assembles its body from Text, Link, Shown and Percent, then hands it to PageDocument, which
 * adds the head, the navigation and the heading. The body goes in unescaped, so escaping has to
 * happen while it is being built. Absent figures come out as "-", with the reason as a tooltip
 * where a Figure carries one.
 */
#include "lineview/PageLayout.h"

#include <cmath>
#include <sstream>

#include "station/MarkupText.h"

namespace lineview {

namespace {

constexpr double PercentPerShare = 100.0;

// The pages refer to these rules by class name only, so a class renamed here must be renamed in
// the markup too. PagePolicy admits styles from the stylesheet file alone: a style element or
// attribute inside a page would have no effect.
constexpr const char* Stylesheet =
    R"(body { font-family: "DejaVu Sans", "Liberation Sans", sans-serif; margin: 0; color: #111;
  background: #f6f6f4; font-size: 14px; }
nav { background: #1d2b3a; padding: 10px 24px; }
nav a { color: #fff; margin-right: 24px; text-decoration: none; font-weight: bold; }
main { padding: 8px 24px 32px 24px; max-width: 1100px; }
h1 { font-size: 22px; margin: 16px 0 8px 0; }
h2 { font-size: 17px; margin: 24px 0 8px 0; }
p.note { color: #555; margin: 4px 0 8px 0; }
table { border-collapse: collapse; margin: 8px 0 16px 0; background: #fff; }
th, td { border: 1px solid #bbb; padding: 3px 10px; text-align: right; white-space: nowrap; }
th { background: #e8e8e4; }
td.name, th.name { text-align: left; white-space: normal; }
td.time { text-align: left; white-space: nowrap; }
td.reason { text-align: left; white-space: normal; min-width: 16em; }
.pass { color: #106010; }
.fail, .incomplete { color: #c00000; font-weight: bold; }
tr.fail td { background: #ffe4e4; }
dl.figures { display: grid; grid-template-columns: max-content max-content; gap: 2px 16px; }
dl.figures dt { font-weight: bold; }
dl.figures dd { margin: 0; }
form { margin: 8px 0; }
form input { width: 9em; margin-right: 12px; }
svg { display: block; background: #fff; border: 1px solid #bbb; margin: 8px 0 16px 0; }
svg text { font-size: 11px; fill: #333; }
svg .grid { stroke: #e4e4e4; stroke-width: 1; }
svg .axis { stroke: #333; stroke-width: 1; }
svg .baseline { fill: #eef3fb; }
svg .series { fill: none; stroke: #7a8ca8; stroke-width: 1; }
svg .value { fill: #1040c0; }
svg .value.beyond { fill: #e00000; stroke: #600000; }
svg .centre { stroke: #106010; stroke-width: 1.5; }
svg .control { stroke: #e08000; stroke-width: 1.5; stroke-dasharray: 6 3; }
svg .limit { stroke: #c00000; stroke-width: 1.5; stroke-dasharray: 2 3; }
svg .bin { fill: #6f8fc8; stroke: #fff; stroke-width: 1; }
svg .bar { fill: #c85050; }
svg a:hover .bar { fill: #e07070; }
svg .bar-label { font-size: 12px; }
)";

}  // namespace

std::string PageDocument(const PageLinks& links, const std::string& title,
                         const std::string& body) {
  // The policy stands before the stylesheet link because a browser applies a policy in a meta
  // element only to what follows it. PagePolicy goes in unescaped between double quotes, so it may
  // itself contain single quotes only.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
         std::string(PagePolicy) + "\">\n<title>" + Text(title) +
         "</title>\n<link rel=\"stylesheet\" href=\"" + Text(links.Stylesheet()) +
         "\">\n</head>\n<body>\n<nav>" + Link(links.Overview(), "Line overview") +
         Link(links.Units(), "Units") + Link(links.Calibrations(), "Calibration checks") +
         "</nav>\n<main>\n<h1>" + Text(title) + "</h1>\n" + body + "</main>\n</body>\n</html>\n";
}

const char* PageStylesheet() { return Stylesheet; }

std::string Text(std::string_view text) { return station::EscapeMarkup(text); }

// Callers pass both arguments raw; a text that has already been through Text would be escaped
// twice.
std::string Link(const std::string& href, std::string_view text) {
  return "<a href=\"" + Text(href) + "\">" + Text(text) + "</a>";
}

// The test for finite values also catches the not-a-number that Quantile returns for an empty
// list.
std::string Shown(std::optional<double> value, int decimals) {
  if (!value || !std::isfinite(*value)) return "-";
  std::ostringstream text;
  // With the fixed format the precision counts the digits after the point, so 0.5 with two
  // decimals reads "0.50".
  text.setf(std::ios::fixed);
  text.precision(decimals);
  text << *value;
  return text.str();
}

// The reason goes through Text because it lands inside a quoted attribute.
std::string Shown(const Figure& figure, int decimals) {
  if (figure.value) return Shown(figure.value, decimals);
  return "<span title=\"" + Text(figure.undefinedBecause) + "\">-</span>";
}

// The factor is applied before rounding, so a share of 0.9756 reads "97.6 %".
std::string Percent(std::optional<double> share) {
  if (!share) return "-";
  return Shown(*share * PercentPerShare, 1) + " %";
}

// A share without a value goes to the Figure form of Shown, which keeps the reason as the tooltip;
// the plain form above would lose it.
std::string Percent(const Figure& share) {
  if (share.value) return Percent(share.value);
  return Shown(share);
}

// The reason is escaped here, so a caller may quote text from a request in it as it came.
std::string ProblemPage(const PageLinks& links, const std::string& title,
                        const std::string& reason) {
  return PageDocument(links, title, "<p id=\"problem\">" + Text(reason) + "</p>\n");
}

}  // namespace lineview
