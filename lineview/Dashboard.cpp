/*
 * Turns a results store into a folder of static pages that link to each other. WriteDashboard
 * reads the runs, statistics and points, numbers units and points through DashboardLinks, has
 * PrepareFolder clear an earlier dashboard, and then sends the pages through one FolderWriter.
 * File names and the links inside pages come from the same DashboardLinks object, which is what
 * makes them agree. The output checks run before a file is removed and again before one is
 * written, and a refusal ends the work with a DashboardError.
 */
#include "lineview/Dashboard.h"

#include <filesystem>
#include <regex>
#include <system_error>

#include "lineview/PageLayout.h"
#include "lineview/Pages.h"
#include "station/HtmlReport.h"
#include "platform/RegularFile.h"

namespace lineview {

namespace {

namespace fs = std::filesystem;

// The names the dashboard writes, and so those it may replace or remove.
const std::regex DashboardFile(
    R"((index|units|calibrations)\.html|style\.css|(units|unit|point|run)-[0-9]+\.html|\.quorva-dashboard)");

// Throws DashboardError unless `path` may take a page: a regular file or none yet, in a folder
// that may be written, and none of `inputs` (the store's files) by any name or link.
void CheckPageFile(const std::string& path, const std::vector<std::string>& inputs) {
  // The clash with an input is tested first so that its message, which names the input, wins over
  // the general ones; sameAsRead holds the index into `inputs`.
  const platform::FileCheck check = platform::CheckOutputFile(path, inputs);
  if (check.sameAsRead)
    throw DashboardError("'" + path + "' is '" + inputs[*check.sameAsRead] +
                         "', which the dashboard reads; nothing is written over it");
  if (!check.failure.empty())
    throw DashboardError("'" + path + "' cannot be written: " + check.failure);
  if (!platform::OutputAllowed(check)) throw DashboardError("'" + path + "' is not a regular file");
}

// Works in two passes: the first only lists and judges the names, the second removes. A foreign
// file found last in the listing therefore still stops the work before a page is gone.
void PrepareFolder(const fs::path& folder, const std::vector<std::string>& inputs) {
  std::error_code error;
  // symlink_status looks at the name itself, so a link to nothing counts as existing and is
  // refused below as no folder. is_directory follows links, so a link to a folder is accepted.
  const fs::file_status status = fs::symlink_status(folder, error);
  if (status.type() == fs::file_type::not_found) {
    // Makes one level only: a missing parent folder is an error, not something to create.
    if (!fs::create_directory(folder, error))
      throw DashboardError("'" + folder.string() + "' cannot be made: " + error.message());
    return;
  }
  if (!fs::is_directory(folder, error))
    throw DashboardError("'" + folder.string() + "' is not a folder; nothing is written to it");
  bool marked = false;
  std::vector<fs::path> ours;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The mark also matches DashboardFile, so it joins `ours` and is removed with the pages;
    // WriteDashboard writes it anew.
    if (name == DashboardMark) marked = true;
    if (!std::regex_match(name, DashboardFile))
      throw DashboardError("'" + folder.string() + "' holds '" + name +
                           "', which no dashboard writes; nothing is written to it");
    ours.push_back(entry.path());
  }
  // A folder that cannot be opened gives an end iterator, so the loop above does not run and the
  // error shows up here. Without this test the folder would pass for an empty one.
  if (error) throw DashboardError("'" + folder.string() + "' cannot be read: " + error.message());
  // An empty folder passes, and so does one with the mark alone. A folder holding just an
  // index.html is refused, since that name is common outside dashboards.
  if (!ours.empty() && !marked)
    throw DashboardError("'" + folder.string() +
                         "' is not empty and holds no dashboard; nothing is written to it");
  // A page of a unit or point no longer in the store would stand in for another's; an input
  // under a dashboard's name is kept, and the dashboard refused.
  for (const fs::path& file : ours) {
    CheckPageFile(file.string(), inputs);
    if (!fs::remove(file, error))
      throw DashboardError("'" + file.string() + "' cannot be removed: " + error.message());
  }
}

// Writes pages into one folder and counts them. It keeps a reference to `inputs`, so the caller's
// vector must outlive it.
class FolderWriter {
 public:
  FolderWriter(fs::path folder, const std::vector<std::string>& inputs)
      : folder_(std::move(folder)), inputs_(inputs) {}
  void Write(const std::string& name, const std::string& text) {
    const std::string path = (folder_ / name).string();
    CheckPageFile(path, inputs_);
    // Whole or not at all: a full disk leaves no part of a page under its name.
    platform::PendingFile page(path, text);
    if (!page.Commit()) {
      const platform::FileCheck& check = page.Check();
      throw DashboardError("'" + path + "' cannot be written: " +
                           (check.failure.empty() ? "not a regular file" : check.failure));
    }
    // Reached only after a successful commit, so the total covers finished files, the mark and the
    // stylesheet among them.
    ++written_;
  }
  std::size_t Written() const { return written_; }

 private:
  fs::path folder_;
  const std::vector<std::string>& inputs_;
  std::size_t written_ = 0;
};

}  // namespace

// Serials go into the map with a placeholder first and are numbered in a second pass, once the map
// has sorted them and dropped repeats: runs of B, A, B give A number 1 and B number 2. Points are
// numbered by their place in `points`.
DashboardLinks::DashboardLinks(const std::vector<store::RunSummary>& runs,
                               const std::vector<PointRef>& points) {
  for (const store::RunSummary& run : runs) units_.emplace(run.identity.serial, 0);
  std::size_t n = 0;
  for (auto& [serial, number] : units_) number = ++n;
  n = 0;
  for (const PointRef& key : points) points_.emplace(key, ++n);
}

// `at` throws std::out_of_range for a serial that was not among the constructor's runs.
std::string DashboardLinks::Unit(const std::string& serial) const {
  return "unit-" + std::to_string(units_.at(serial)) + ".html";
}
std::string DashboardLinks::UnitsAfter(const std::string& /*after*/, std::size_t page) const {
  return page <= 1 ? Units() : "units-" + std::to_string(page) + ".html";
}
std::string DashboardLinks::Point(const PointRef& key) const {
  return "point-" + std::to_string(points_.at(key)) + ".html";
}
std::string DashboardLinks::Report(store::RunId run) const {
  return "run-" + std::to_string(run) + ".html";
}

std::size_t WriteDashboard(store::ResultsStore& store, const std::string& folder,
                           const std::vector<std::string>& inputs) {
  // Runs, statistics and points are read before the folder is touched, so a store failure here
  // leaves an earlier dashboard as it was.
  const std::vector<store::RunSummary> runs = store.ListRuns({});
  const LineStatistics statistics = ComputeLineStatistics(store.LineTalliesOf({}));
  std::vector<PointRef> keys;
  for (const store::MeasuredPoint& point : store.MeasuredPoints()) keys.push_back(RefOf(point));
  const DashboardLinks links(runs, keys);

  PrepareFolder(folder, inputs);
  FolderWriter files(folder, inputs);
  // The mark goes first: if a later page fails, the folder is still recognised as a dashboard and
  // the next attempt may replace it.
  files.Write(DashboardMark, "A dashboard of the results store, written by quorva-measure.\n");
  files.Write(links.Stylesheet(), PageStylesheet());
  files.Write(links.Overview(), OverviewPage(store.RunDurations(), statistics, links));
  const std::vector<UnitRow> units = UnitsOf(runs);
  // The test `first == 0` gives a store without units one empty page, which the links to
  // units.html need. With 100 units to a page, 250 units would give pages starting at 0, 100 and
  // 200, the last holding 50.
  for (std::size_t first = 0, page = 1; first == 0 || first < units.size();
       first += UnitsPerPage, ++page) {
    const std::size_t end = std::min(units.size(), first + UnitsPerPage);
    const std::vector<UnitRow> shown(units.begin() + static_cast<std::ptrdiff_t>(first),
                                     units.begin() + static_cast<std::ptrdiff_t>(end));
    files.Write(links.UnitsAfter({}, page),
                UnitsPage(shown, {page, std::nullopt, end < units.size()}, links));
  }
  files.Write(links.Calibrations(), CalibrationsPage(store.Calibrations(), links));
  for (const PointRef& key : keys) {
    const ShownWindow latest{{.runs = DefaultWindowRuns}, false};
    const store::WindowValues values = store.PointValuesOf(MeasuredOf(key), latest.asked);
    files.Write(links.Point(key),
                PointPage(SeriesOf(key, values.values), {latest.asked, values.earlierLeftOut},
                          statistics, Baseline{}, links));
  }
  for (const auto& [serial, number] : links.UnitNumbers()) {
    std::vector<store::StoredRun> attempts;
    for (const store::RunSummary& run : store.ListRuns({.serial = serial})) {
      // A run that is not found gets no report and no place among the unit's attempts.
      auto stored = store.FindRun(run.id);
      if (!stored) continue;
      files.Write(links.Report(run.id), station::HtmlPage(stored->result));
      // The move empties `stored`, so the report has to be written before it.
      attempts.push_back(std::move(*stored));
    }
    files.Write(links.Unit(serial), UnitPage(serial, attempts, links));
  }
  return files.Written();
}

}  // namespace lineview
