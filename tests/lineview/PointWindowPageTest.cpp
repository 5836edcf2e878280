// A point's page over a window of its runs, against the window picked from the line's attempts
// by hand: the chart's marks are the window's runs in the order of their starts, its count and
// Cpk those of the window's values beside all runs' Cpk; a window of no runs is a page that names
// the point as its runs do, and a point whose limits changed shows the figures of the limits it
// shows, on both engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "lineview/PageLayout.h"
#include "lineview/PageRoutes.h"
#include "tests/lineview/LineStore.h"
#include "tests/store/OneStepRuns.h"
#include "tests/store/StoreEngines.h"

namespace {

std::vector<std::string> Matches(const std::string& page, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(page.begin(), page.end(), re); it != std::sregex_iterator();
       ++it)
    found.push_back((*it)[1]);
  return found;
}

std::string Figure(const std::string& page, const std::string& id) {
  const std::vector<std::string> found = Matches(page, "<dd id=\"" + id + "\">([^<]*)</dd>");
  return found.size() == 1 ? found.front() : "(" + std::to_string(found.size()) + " found)";
}

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

class PointWindowPage : public StoreEngineTest {};

TEST_P(PointWindowPage, ShowsTheWindowsRunsAndItsCpkBesideAllRuns) {
  const auto store = Fresh().Open();
  std::vector<line::Attempt> attempts = line::TypicalLine();
  line::WriteLine(*store, attempts);
  std::stable_sort(attempts.begin(), attempts.end(),
                   [](const auto& a, const auto& b) { return a.startUtc < b.startUtc; });
  const auto page = [&](lineview::QueryParameters query) {
    query.insert({{"plan", line::PlanName}, {"step", "1"}, {"point", "1"}});
    const lineview::PageReply reply = lineview::ReplyTo(*store, "/point", query);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body;
  };
  struct Case {
    lineview::QueryParameters query;
    std::string from, to;  // the starts the window lies within
    std::size_t runs;
  };
  const std::vector<Case> cases = {
      {{{"runs", "5"}}, "", "", 5},
      {{{"from", "2026-12-21"}, {"to", "2026-12-21"}}, "2026-12-21", "2026-12-21T23:59:59Z", 1000},
      {{{"to", "2026-12-20T08:30:00Z"}, {"runs", "4"}}, "", "2026-12-20T08:30:00Z", 4},
  };
  for (const Case& c : cases) {
    std::vector<line::Attempt> within;
    for (const line::Attempt& a : attempts)
      if ((c.from.empty() || a.startUtc >= c.from) && (c.to.empty() || a.startUtc <= c.to))
        within.push_back(a);
    const bool leftOut = within.size() > c.runs;
    if (leftOut) within.erase(within.begin(), within.end() - static_cast<std::ptrdiff_t>(c.runs));
    SCOPED_TRACE(std::to_string(within.size()) + " runs from " + c.from + " to " + c.to);
    const std::string body = page(c.query);
    std::vector<std::string> expected;
    std::vector<double> levels;
    for (const line::Attempt& a : within) {
      expected.push_back(a.serial + " " + a.startUtc);
      levels.push_back(a.level);
    }
    for (std::string& label : expected) label = lineview::Text(label);  // as SVG text
    EXPECT_EQ(Matches(body, R"(<circle class="value[^"]*"[^>]*><title>([^<]*): )"), expected);
    EXPECT_EQ(Figure(body, "count"), std::to_string(within.size()));
    double mean = 0;
    for (double v : levels) mean += v / static_cast<double>(levels.size());
    double squares = 0;
    for (double v : levels) squares += (v - mean) * (v - mean);
    const double s = std::sqrt(squares / static_cast<double>(levels.size() - 1));
    EXPECT_EQ(Figure(body, "window-cpk"),
              Fixed(std::min(line::LevelUpper - mean, mean - line::LevelLower) / (3 * s)));
    EXPECT_EQ(Figure(body, "all-count"), std::to_string(attempts.size()));
    EXPECT_EQ(body.find("earlier runs are left out") != std::string::npos, leftOut);
  }
  const std::string latest = page({});
  const std::string none = page({{"from", "2099-01-01"}});
  EXPECT_TRUE(Matches(none, R"(<circle class="value)").empty());
  EXPECT_EQ(Figure(none, "count"), "0");
  EXPECT_EQ(Matches(none, "<h1>([^<]*)</h1>"), Matches(latest, "<h1>([^<]*)</h1>"));
  EXPECT_EQ(Figure(none, "cpk"), Figure(latest, "cpk")) << "all runs' Cpk whatever the window";
}

// A point whose limits changed: the figures of all runs and the stations' rows beside the window
// are those of the runs judged against the limits the page shows, the window's latest run's.
TEST_P(PointWindowPage, AllRunsFiguresAreThoseOfTheShownLimits) {
  const auto store = Fresh().Open();
  const std::vector<line::Attempt> attempts = line::TypicalLine();
  line::WriteLine(*store, attempts);
  const station::Limits widened{line::LevelLower - 0.5, line::LevelUpper + 0.5};
  const std::vector<std::pair<const char*, const char*>> later = {
      {"A", "2026-12-22T08:00:00Z"}, {"B", "2026-12-22T08:10:00Z"}, {"A", "2026-12-22T08:20:00Z"}};
  int n = 0;
  for (const auto& [stationName, startUtc] : later) {
    one_step_runs::WriteRun(
        *store,
        one_step_runs::Identity("QV2-W" + std::to_string(n++), stationName, startUtc,
                                line::PlanName),
        one_step_runs::ToneStep(line::StepName, line::ToneHz,
                                {{station::Quantity::LevelDbSpl, 80.0 + 0.1 * n, widened}}),
        "2026-12-22T09:00:00Z");
  }
  const lineview::PageReply reply = lineview::ReplyTo(
      *store, "/point", {{"plan", line::PlanName}, {"step", "1"}, {"point", "1"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(Figure(reply.body, "all-count"), std::to_string(later.size()));
  // The stations' table: the two stations that judged against the widened limits.
  EXPECT_EQ(Matches(reply.body, R"(<tr><td class="name">([AB])</td>)"),
            (std::vector<std::string>{"A", "B"}));
  // The figures of the earlier limits are those of the window that shows them.
  const lineview::PageReply earlier = lineview::ReplyTo(
      *store, "/point",
      {{"plan", line::PlanName}, {"step", "1"}, {"point", "1"}, {"to", "2026-12-21T23:59:59Z"}});
  ASSERT_EQ(earlier.status, 200) << earlier.body;
  EXPECT_EQ(Figure(earlier.body, "all-count"), std::to_string(attempts.size()));
}

INSTANTIATE_TEST_SUITE_P(Engines, PointWindowPage,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
