/*
 * Turns a request's path and query into a reply. ReplyTo matches the path and calls the function
 * for that page, which reads its parameters through Query, then asks the store, then renders.
 * Parameters that cannot be read throw BadQuery before the store is used, and ReplyTo makes a 400
 * page of it; data that is not found is answered with a 404 page without an exception. Other
 * exceptions pass through to the caller.
 */
#include "lineview/PageRoutes.h"

#include <charconv>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "station/HtmlReport.h"
#include "station/calibration/FileDigest.h"

namespace lineview {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";
constexpr const char* CssType = "text/css; charset=utf-8";
constexpr int BadRequest = 400;
constexpr int NotFound = 404;
// The most runs a point's page shows: its chart a mark for each, its page a table row for each
// beyond the control lines.
constexpr std::int64_t MostWindowRuns = 10000;

// A query the page cannot read; what() says why.
class BadQuery : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The query's parameters, each at most once and only those the page takes.
class Query {
 public:
  // QueryParameters is a multimap and keeps repeated names, so the failed emplace into the plain
  // map is what reveals a second value: step=1 and step=2 together are refused. A misspelt name is
  // refused too, not silently ignored.
  Query(const QueryParameters& parameters, std::set<std::string> taken) {
    for (const auto& [name, value] : parameters) {
      if (taken.count(name) == 0) throw BadQuery("this page takes no parameter '" + name + "'");
      if (!values_.emplace(name, value).second)
        throw BadQuery("the parameter '" + name + "' is given twice");
    }
  }
  // A parameter that is absent gives nullopt, one given without text gives an empty string; the
  // caller decides whether the two mean the same.
  std::optional<std::string> Optional(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : std::optional(it->second);
  }
  // Only absence is refused: "plan=" passes with an empty string.
  std::string Required(const std::string& name) const {
    auto value = Optional(name);
    if (!value) throw BadQuery("the parameter '" + name + "' is needed");
    return *value;
  }
  std::int64_t Whole(const std::string& name, std::int64_t lowest, std::int64_t highest) const {
    return WholeOf(name, Required(name), lowest, highest);
  }
  // Static, so that the text of an optional parameter can be checked once it has been taken out.
  // The whole text must be the number: from_chars stops at the letter of "12a", short of the end,
  // and reports an error for empty text or a number beyond 64 bits. Leading spaces and a plus sign
  // are refused as well.
  static std::int64_t WholeOf(const std::string& name, const std::string& text, std::int64_t lowest,
                              std::int64_t highest) {
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < lowest ||
        value > highest)
      throw BadQuery("'" + name + "' must be a whole number from " + std::to_string(lowest) +
                     " to " + std::to_string(highest));
    return value;
  }

 private:
  std::map<std::string, std::string> values_;
};

PageReply Html(std::string body) { return {200, HtmlType, std::move(body), PagePolicy}; }

PageReply Problem(int status, const std::string& title, const std::string& reason) {
  return {status, HtmlType, ProblemPage(ServerLinks(), title, reason), PagePolicy};
}

// Empty text counts as not given, because the point page's form sends its blank fields too. Other
// text that does not parse is a bad query, so a mistyped time never widens the window unnoticed.
std::optional<std::string> TimeBound(const Query& query, const char* name,
                                     store::FilterBound bound) {
  const auto text = query.Optional(name);
  if (!text || text->empty()) return std::nullopt;
  auto time = store::ParseFilterTime(*text, bound);
  if (!time)
    throw BadQuery(std::string("'") + name +
                   "' must be a date (YYYY-MM-DD) or a UTC time "
                   "(YYYY-MM-DDTHH:MM:SSZ)");
  return time;
}

PageReply PointReply(store::ResultsStore& store, const QueryParameters& parameters) {
  const Query query(parameters, {"plan", "step", "point", "runs", "from", "to", "baseline",
                                 "baseline-from", "baseline-to"});
  // The upper bound of INT32_MAX makes the narrowing casts lossless.
  const PointRef key{query.Required("plan"),
                     static_cast<std::int32_t>(query.Whole("step", 1, INT32_MAX)),
                     static_cast<std::int32_t>(query.Whole("point", 1, INT32_MAX))};
  // The false is a placeholder until the store has answered; it is replaced before the page is
  // built.
  ShownWindow window{{TimeBound(query, "from", store::FilterBound::Lower),
                      TimeBound(query, "to", store::FilterBound::Upper), DefaultWindowRuns},
                     false};
  if (const auto runs = query.Optional("runs"); runs && !runs->empty())
    window.asked.runs = Query::WholeOf("runs", *runs, 2, MostWindowRuns);
  Baseline baseline;
  // The highest baseline is the number of runs asked for, so "runs" must be read first: with
  // runs=50 a baseline of 60 is refused. The store may still return fewer runs, which RangeOf
  // allows for.
  if (const auto runs = query.Optional("baseline"); runs && !runs->empty())
    baseline.firstRuns =
        static_cast<std::size_t>(Query::WholeOf("baseline", *runs, 2, window.asked.runs));
  baseline.from = TimeBound(query, "baseline-from", store::FilterBound::Lower);
  baseline.to = TimeBound(query, "baseline-to", store::FilterBound::Upper);
  // RangeOf would let the time range win and ignore the count, so giving both is refused here.
  if (baseline.firstRuns > 0 && (baseline.from || baseline.to))
    throw BadQuery("a baseline is its first runs or a time range, not both");
  const store::WindowValues values = store.PointValuesOf(MeasuredOf(key), window.asked);
  PointSeries series = SeriesOf(key, values.values);
  // A window of no runs is a page, named as the point's latest run names it; a point no run
  // measured is none.
  if (values.values.empty()) {
    // Asks again without time bounds, for one run. Only the key and limits are taken from it; its
    // value stays out of the series, since that run is not in the window.
    const store::WindowValues latest = store.PointValuesOf(MeasuredOf(key), {.runs = 1});
    if (latest.values.empty())
      return Problem(NotFound, "No such point",
                     "The store holds no point " + std::to_string(key.point) + " of step " +
                         std::to_string(key.step) + " of the plan '" + key.plan + "'.");
    const PointSeries named = SeriesOf(key, latest.values);
    series.key = named.key;
    series.limits = named.limits;
  }
  window.earlierLeftOut = values.earlierLeftOut;
  // The tallies are of the point without the window's bounds, so the page can set the window's
  // figures beside those of all runs.
  return Html(PointPage(series, window,
                        ComputeLineStatistics(store.PointTalliesOf(MeasuredOf(key))), baseline,
                        ServerLinks()));
}

PageReply UnitsReply(store::ResultsStore& store, const QueryParameters& parameters) {
  const Query query(parameters, {"after", "page", "serial"});
  // One serial more than a page holds is asked for, to learn whether another page follows without
  // counting all units.
  store::SerialPage page{query.Optional("after"), query.Optional("serial"),
                         static_cast<std::int64_t>(UnitsPerPage) + 1};
  // A blank search box means no search.
  if (page.from && page.from->empty()) page.from.reset();
  if (page.after && page.from)
    throw BadQuery("a page of units is after a serial or from one, not both");
  UnitsShown shown{1, page.from, false};
  // The number only labels the page; which serials are shown depends on "after" or "serial". The
  // upper bound keeps UnitsPage's position arithmetic, up to page times UnitsPerPage, within 64
  // bits.
  if (const auto number = query.Optional("page"))
    shown.page = static_cast<std::size_t>(
        Query::WholeOf("page", *number, 1, INT64_MAX / static_cast<std::int64_t>(UnitsPerPage)));
  std::vector<std::string> serials = store.UnitSerials(page);
  // With 101 serials more is true and the extra one is dropped, leaving 100; with exactly 100
  // nothing is dropped and there is no next page.
  shown.more = serials.size() > UnitsPerPage;
  if (shown.more) serials.pop_back();
  std::vector<store::RunSummary> runs;
  // One query per serial, so at most UnitsPerPage of them. Runs of one serial stay together, in
  // the order of the serials.
  for (const std::string& serial : serials) {
    std::vector<store::RunSummary> attempts = store.ListRuns({.serial = serial});
    runs.insert(runs.end(), attempts.begin(), attempts.end());
  }
  return Html(UnitsPage(UnitsOf(runs), shown, ServerLinks()));
}

PageReply UnitReply(store::ResultsStore& store, const QueryParameters& parameters) {
  const std::string serial = Query(parameters, {"serial"}).Required("serial");
  std::vector<store::StoredRun> attempts;
  // A listed run that FindRun does not return is skipped. The order of ListRuns is kept, and
  // UnitPage numbers the attempts by it.
  for (const store::RunSummary& run : store.ListRuns({.serial = serial}))
    if (auto stored = store.FindRun(run.id)) attempts.push_back(std::move(*stored));
  if (attempts.empty())
    return Problem(NotFound, "No such unit",
                   "The store holds no run of the unit '" + serial + "'.");
  return Html(UnitPage(serial, attempts, ServerLinks()));
}

PageReply ReportReply(store::ResultsStore& store, const QueryParameters& parameters) {
  const store::RunId id = Query(parameters, {"id"}).Whole("id", 1, INT64_MAX);
  const std::optional<store::StoredRun> run = store.FindRun(id);
  if (!run)
    return Problem(NotFound, "No such run", "The store holds no run " + std::to_string(id) + ".");
  std::string page = station::HtmlPage(run->result);
  // Must come before the page is moved into the reply, and must see the very text that is sent,
  // since the hash has to match it.
  std::string policy = ReportPolicy(page);
  return {200, HtmlType, std::move(page), std::move(policy)};
}

}  // namespace

std::string ReportPolicy(const std::string& reportPage) {
  // The report's one style element, as the browser hashes it: its content between the tags.
  constexpr std::string_view Opening = "<style>";
  constexpr std::string_view Closing = "</style>";
  const std::size_t from = reportPage.find(Opening);
  // With no style element, or a closing tag before the opening one, the subtraction below would
  // have no valid length, so the policy is returned without a hash. Since it has no style-src,
  // default-src 'none' then blocks styles.
  const std::size_t to = reportPage.find(Closing);
  std::string policy = "default-src 'none'; img-src 'self'; base-uri 'none'; form-action 'none'";
  if (from == std::string::npos || to == std::string::npos || to < from) return policy;
  // Starts after the opening tag and ends before the closing one: with the tags at 100 and 150 it
  // is the 43 characters from 107. Whitespace counts, as the browser hashes the exact content.
  const std::string_view style =
      std::string_view(reportPage).substr(from + Opening.size(), to - from - Opening.size());
  return policy + "; style-src 'sha256-" + station::Sha256Base64Of(style) + "'";
}

PageReply ReplyTo(store::ResultsStore& store, const std::string& path,
                  const QueryParameters& query) {
  const ServerLinks links;
  try {
    if (path == links.Stylesheet()) {
      // Built only for its check: with no names taken, any parameter at all is a bad query.
      static_cast<void>(Query(query, {}));
      return {200, CssType, PageStylesheet(), PagePolicy};
    }
    if (path == links.Overview()) {
      static_cast<void>(Query(query, {}));
      return Html(OverviewPage(store.RunDurations(), ComputeLineStatistics(store.LineTalliesOf({})),
                               links));
    }
    if (path == links.Units()) return UnitsReply(store, query);
    if (path == links.Calibrations()) {
      static_cast<void>(Query(query, {}));
      return Html(CalibrationsPage(store.Calibrations(), links));
    }
    if (path == "/unit") return UnitReply(store, query);
    if (path == "/point") return PointReply(store, query);
    if (path == "/run") return ReportReply(store, query);
  } catch (const BadQuery& bad) {
    return Problem(BadRequest, "Bad request", bad.what());
  }
  return Problem(NotFound, "Not found", "There is no page '" + path + "'.");
}

}  // namespace lineview
