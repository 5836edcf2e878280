// The line's pages, each a function of the store's rows and the line's statistics as plain
// values and of where its links go: the same page for the server and for the dashboard's files.
// Every text from the store is escaped for where it stands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lineview/LineStatistics.h"
#include "lineview/PageFigures.h"
#include "lineview/PageLinks.h"
#include "store/PageQueries.h"
#include "store/ResultsStore.h"

namespace lineview {

// Yields per plan, station and day, the Pareto of failing steps and points, the runs'
// durations by station, and every limited point with its capability, linking to its page.
std::string OverviewPage(const std::vector<store::DurationCount>& durations,
                         const LineStatistics& statistics, const PageLinks& links);

// A page of the units (serials), UnitsPerPage at most, with their attempts and latest outcome:
// which page it is (from 1; the server's pages are counted from the search, if any), the serial
// searched for, and whether more units follow, for the link to the next page.
struct UnitsShown {
  std::size_t page = 1;
  std::optional<std::string> searched;
  bool more = false;
};
inline constexpr std::size_t UnitsPerPage = 100;
std::string UnitsPage(const std::vector<UnitRow>& units, const UnitsShown& shown,
                      const PageLinks& links);
// Every attempt of one unit, by start, with its steps and a link to its report.
std::string UnitPage(const std::string& serial, const std::vector<store::StoredRun>& attempts,
                     const PageLinks& links);

// The runs a point's page shows (store::PointWindow): the latest DefaultWindowRuns unless asked
// otherwise, and whether earlier runs within its times were left out.
struct ShownWindow {
  store::PointWindow asked;
  bool earlierLeftOut = false;
};
inline constexpr std::int64_t DefaultWindowRuns = 1000;

// The runs of the window a point's control chart takes its centre and limits from: its first
// runs, or those that started within [from, to] (texts as store::ParseFilterTime makes them).
struct Baseline {
  std::size_t firstRuns = 0;  // 0: DefaultBaselineRuns, unless a time range is given
  std::optional<std::string> from;
  std::optional<std::string> to;
};
inline constexpr std::size_t DefaultBaselineRuns = 20;

// A point's histogram against its limits and its individuals chart, of the window's runs; its
// capability of the window beside that of all runs and its stations (the statistics' rows of the
// point, if it has limits).
std::string PointPage(const PointSeries& series, const ShownWindow& window,
                      const LineStatistics& statistics, const Baseline& baseline,
                      const PageLinks& links);

// Every calibrator check, by microphone, its offsets over time as a chart.
std::string CalibrationsPage(const std::vector<station::CalibrationRecord>& checks,
                             const PageLinks& links);

}  // namespace lineview
