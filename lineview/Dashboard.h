// The line's pages as static files in one folder, for a line without a server: the same pages
// as the server's, linked to each other by relative names (index.html, units.html and
// units-N.html, unit-N.html, point-N.html, run-ID.html, calibrations.html, style.css). The folder
// is made if it does not exist; an existing one must be empty or a dashboard written before, whose
// files are replaced, those of units and points no longer named removed. Each file is written as
// the program's other outputs are (platform/RegularFile.h): a regular file or a new one, whole or
// not at all, never one of the inputs (the store's files).
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "lineview/PageLinks.h"
#include "store/ResultsStore.h"

namespace lineview {

class DashboardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file that marks a folder as a dashboard's.
inline constexpr const char* DashboardMark = ".quorva-dashboard";

// The files' names: units and points numbered from 1 in the order of their serials and keys.
class DashboardLinks : public PageLinks {
 public:
  DashboardLinks(const std::vector<store::RunSummary>& runs, const std::vector<PointRef>& points);
  std::string Overview() const override { return "index.html"; }
  std::string Stylesheet() const override { return "style.css"; }
  std::string Units() const override { return "units.html"; }
  // units-N.html for the page N from 2.
  std::string UnitsAfter(const std::string& after, std::size_t page) const override;
  std::string Unit(const std::string& serial) const override;
  std::string Point(const PointRef& key) const override;
  std::string Report(store::RunId run) const override;
  std::string Calibrations() const override { return "calibrations.html"; }
  bool TakesQueries() const override { return false; }
  const std::map<std::string, std::size_t>& UnitNumbers() const { return units_; }

 private:
  std::map<std::string, std::size_t> units_;
  std::map<PointRef, std::size_t> points_;
};

// Writes every page of the store into `folder`; returns how many files it wrote. Throws
// DashboardError naming the file for a folder or file that cannot take them, and StoreFailure.
std::size_t WriteDashboard(store::ResultsStore& store, const std::string& folder,
                           const std::vector<std::string>& inputs);

}  // namespace lineview
