/*
 * Groups the calibration checks by microphone and gives each group a heading, a control chart of
 * its offsets and a table of its checks. One pass over a group fills the chart's values and the
 * table's rows together, so both follow the same order. Texts from the records are escaped before
 * they enter the table, and PageDocument puts the finished body into the common page.
 */
#include <map>

#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "lineview/SvgControlChart.h"
#include "station/CalibrationText.h"

namespace lineview {

std::string CalibrationsPage(const std::vector<station::CalibrationRecord>& checks,
                             const PageLinks& links) {
  // The map holds pointers into `checks`, so it must not outlive that vector. Its order lists the
  // microphones by ascending number, and within each one the checks keep the order they were
  // passed in.
  std::map<std::int32_t, std::vector<const station::CalibrationRecord*>> byMicrophone;
  for (const station::CalibrationRecord& check : checks)
    byMicrophone[check.microphone].push_back(&check);
  // "Oldest first" rests on the caller's order, as nothing here sorts the checks.
  std::string body = "<p class=\"note\">" + std::to_string(checks.size()) +
                     " checks, oldest first. The chart shows the offsets of the checks that "
                     "passed; a refused check has none.</p>\n";
  for (const auto& [microphone, list] : byMicrophone) {
    const std::string mic = std::to_string(microphone);
    ControlChart chart;
    chart.unit = "dB";
    chart.title = "Offsets of microphone " + mic;
    std::string rows;
    for (const station::CalibrationRecord* check : list) {
      // Values and labels grow together, so an index means the same check in both. A check without
      // an offset adds to neither but still gets its table row.
      if (check->offsetDb) {
        chart.values.push_back(*check->offsetDb);
        chart.labels.push_back(check->checkedAtUtc);
      }
      // Empty when the readings give no summary; level and spread then both show "-".
      const std::optional<station::ReadingSummary> read =
          station::SummariseReadings(check->readings);
      rows += std::string("<tr") + (check->passed ? "" : " class=\"fail\"") + "><td>" +
              std::to_string(check->id) + "</td><td class=\"time\">" + Text(check->checkedAtUtc) +
              "</td><td>" + Shown(check->referenceLevelDb) + "</td><td>" +
              Shown(check->frequencyHz, 0) + "</td><td>" +
              Shown(read ? std::optional(read->levelDb) : std::nullopt, 3) + "</td><td>" +
              Shown(read ? std::optional(read->spreadDb) : std::nullopt, 3) +
              "</td><td class=\"offset\">" + Shown(check->offsetDb, 3) +
              "</td><td class=\"reason\">" +
              (check->passed ? "passed" : "refused: " + Text(check->refusal)) +
              "</td><td class=\"name\">" + Text(check->calibratorSerial) +
              "</td><td class=\"name\">" + Text(check->operatorName) + "</td><td class=\"name\">" +
              Text(check->station) + "</td></tr>\n";
    }
    body += "<h2 id=\"microphone-" + mic + "\">Microphone " + mic + "</h2>\n" +
            ControlChartSvg(chart) +
            "<table class=\"checks\">\n<tr><th>check</th>"
            "<th class=\"name\">checked at (UTC)</th><th>reference (dB)</th><th>Hz</th>"
            "<th>level read (dB)</th><th>spread (dB)</th><th>offset (dB)</th>"
            "<th class=\"name\">result</th><th class=\"name\">calibrator</th>"
            "<th class=\"name\">operator</th><th class=\"name\">station</th></tr>\n" +
            rows + "</table>\n";
  }
  return PageDocument(links, "Calibration checks", body);
}

}  // namespace lineview
