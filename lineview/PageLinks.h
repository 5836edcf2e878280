// Where the line's pages link to: the server's paths with their queries, or the static
// dashboard's files beside each other (DashboardLinks, Dashboard.h). A page names its links
// through this alone, so that the same page serves both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lineview/PageFigures.h"
#include "store/ResultsStore.h"

namespace lineview {

class PageLinks {
 public:
  virtual ~PageLinks() = default;
  virtual std::string Overview() const = 0;
  virtual std::string Stylesheet() const = 0;
  virtual std::string Units() const = 0;
  // The page of units after the serial `after`, which is the page `page` (from 1) of the list.
  virtual std::string UnitsAfter(const std::string& after, std::size_t page) const = 0;
  virtual std::string Unit(const std::string& serial) const = 0;
  virtual std::string Point(const PointRef& key) const = 0;
  virtual std::string Report(store::RunId run) const = 0;
  virtual std::string Calibrations() const = 0;
  // Whether a page may offer a form whose query the next page reads (a server's, not files').
  virtual bool TakesQueries() const = 0;
};

// The server's paths: /, /style.css, /units, /units?after=&page=, /unit?serial=,
// /point?plan=&step=&point=, /run?id=, /calibrations.
class ServerLinks : public PageLinks {
 public:
  std::string Overview() const override;
  std::string Stylesheet() const override;
  std::string Units() const override;
  std::string UnitsAfter(const std::string& after, std::size_t page) const override;
  std::string Unit(const std::string& serial) const override;
  std::string Point(const PointRef& key) const override;
  std::string Report(store::RunId run) const override;
  std::string Calibrations() const override;
  bool TakesQueries() const override { return true; }
};

// `text` for a query's value: every byte but letters, digits and -._~ as %XX.
std::string PercentEncoded(std::string_view text);

}  // namespace lineview
