// The pages as a person sees them: served by `quorva-measure serve` and rendered in headless
// Chromium, their figures (a yield, a Pareto's order, a Cpk) equal to this test's own
// computation from the rows it wrote, the control chart's points where their values put them,
// a serial with markup shown as text, and the stylesheet applied under the pages' policy, served
// and as the dashboard's files.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/lineview/LineStore.h"
#include "tests/lineview/ServeProcess.h"
#include "tests/measure/HeadlessChromium.h"
#include "tests/store/ChildProcess.h"
#include "tests/support/XmlQuery.h"

namespace {

// Runs the line view from stored rows to rendered pages: the fixture writes a typical line into a
// store, starts the server on it and has Chromium load pages, whose DOM is then queried with
// XPath. Expected figures are worked out here from the same attempts, not taken from the program's
// own code, so an error in its arithmetic cannot hide. The last test looks at pixels instead,
// comparing a screenshot of the served page with one of the dashboard's file.
const std::string PlanQuery = "plan=QV-2%20%3Cline%3E%20%26%20%22plan%22";

class RenderedLine : public testing::Test {
 protected:
  // The rows are written before the server starts on the store. A port above 0 is the sign that it
  // is listening; otherwise its announcement is shown.
  void SetUp() override {
    location_ = (folder_.Path() / "line.sqlite").string();
    attempts_ = line::TypicalLine();
    line::WriteLine(*store::ResultsStore::Open(location_, store::StoreAccess::Write), attempts_);
    server_ = std::make_unique<ServeProcess>(location_);
    ASSERT_GT(server_->Port(), 0) << server_->Announcement();
  }
  // The page's DOM once Chromium rendered it.
  std::unique_ptr<XmlQuery> Rendered(const std::string& target) {
    // Chromium prints the DOM as it stands after loading, so the queries see what the browser made
    // of the page, not the bytes the server sent.
    const MeasureRun dom =
        Chromium(folder_, {"--dump-dom", QString::fromStdString(server_->Origin() + target)});
    // Not fatal, since a fatal GoogleTest check cannot be used in a function that returns a value.
    EXPECT_EQ(dom.exitCode, 0) << dom.err;
    // The parser is kept off the network and silent about markup it does not know.
    return std::make_unique<XmlQuery>(
        htmlReadMemory(dom.out.data(), static_cast<int>(dom.out.size()), "dom.html", "UTF-8",
                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
  }
  // Each unit's attempts in the order of their starts.
  std::map<std::string, std::vector<line::Attempt>> Units() const {
    // Keyed by serial. A list comes into being with its first attempt, so none is empty and
    // front() is valid for the callers. Equal starts keep their order in attempts_.
    std::map<std::string, std::vector<line::Attempt>> units;
    for (const line::Attempt& a : attempts_) units[a.serial].push_back(a);
    for (auto& [serial, list] : units)
      std::stable_sort(list.begin(), list.end(),
                       [](const auto& a, const auto& b) { return a.startUtc < b.startUtc; });
    return units;
  }
  // Members are destroyed in reverse order, so the server goes before the folder that holds its
  // store.
  ScratchFolder folder_;
  std::string location_;
  std::vector<line::Attempt> attempts_;
  std::unique_ptr<ServeProcess> server_;
};

// Takes a share from 0 to 1: 0.875 becomes "87.5 %".
std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", 100 * share);
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The yield counts first attempts only: a unit that fails and then passes on a repeat adds to the
// divisor but not to the passes. A first attempt that did not end is left out of the divisor.
TEST_F(RenderedLine, TheOverviewsYieldAndParetoAreThoseOfTheRows) {
  int completedFirst = 0, passedFirst = 0;
  int levelUnits = 0, distortionUnits = 0;
  for (const auto& [serial, list] : Units()) {
    completedFirst += list.front().ended;
    passedFirst += line::Passes(list.front());
    // The flags make the Pareto count units, not attempts: a unit out of limits twice counts once,
    // though it may count under both points. A value exactly on a limit is within it.
    bool level = false, distortion = false;
    for (const line::Attempt& a : list) {
      level |= a.ended && (a.level < line::LevelLower || a.level > line::LevelUpper);
      distortion |= a.ended && a.distortion > line::DistortionUpper;
    }
    levelUnits += level;
    distortionUnits += distortion;
  }
  // With equal counts the expected order of the two rows would be undefined.
  ASSERT_NE(levelUnits, distortionUnits) << "the line's Pareto has an order";
  const auto page = Rendered("/");
  const auto fpy = page->Nodes(
      "//table[@id='yields']//tr[td[2]='all' and td[3]='all']"
      "/td[@class='fpy']");
  ASSERT_EQ(fpy.size(), 1u);
  // The cast avoids an integer division, which would give 0 for a yield below one.
  EXPECT_EQ(XmlQuery::Content(fpy[0]), Percent(static_cast<double>(passedFirst) / completedFirst));
  // tr[td] passes over header rows, which have only th cells.
  const auto pareto = page->Nodes("//table[@id='pareto-points']//tr[td]");
  ASSERT_EQ(pareto.size(), 2u);
  const std::string first = levelUnits > distortionUnits ? "level_db_spl" : "distortion_percent";
  EXPECT_NE(XmlQuery::Content(pareto[0]).find(first), std::string::npos)
      << XmlQuery::Content(pareto[0]);
  const auto units = page->Nodes("//table[@id='pareto-points']//td[@class='units']");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(XmlQuery::Content(units[0]), std::to_string(std::max(levelUnits, distortionUnits)));
  EXPECT_EQ(XmlQuery::Content(units[1]), std::to_string(std::min(levelUnits, distortionUnits)));
  EXPECT_TRUE(page->Nodes("//script").empty());
}

// Unescaped, the serial would become a script element and the station a b element, so the test
// wants neither element and the literal texts present. The serial holds both kinds of quote, which
// no single XPath 1.0 literal can, so the link's text is put together with concat.
TEST_F(RenderedLine, ASerialWithMarkupIsShownAsText) {
  for (const char* target :
       {"/units", "/unit?serial=%3Cscript%3Ealert('x')%3C%2Fscript%3E%22%26"}) {
    SCOPED_TRACE(target);
    const auto page = Rendered(target);
    EXPECT_TRUE(page->Nodes("//script").empty()) << "no element made of the serial";
    EXPECT_TRUE(page->Nodes("//main//b").empty()) << "nor of the station";
    // The texts themselves, as the store holds them.
    EXPECT_FALSE(page->Nodes("//a[.=concat('<script>alert(', \"'x'\", ')</script>\"&')] | "
                             "//h1[contains(., \"<script>alert('x')</script>\")]")
                     .empty());
    EXPECT_FALSE(page->Nodes("//td[.='<b>C</b>']").empty());
  }
}

// Two different spreads are at work. The Cpk uses the mean and standard deviation of every run,
// while the control lines come from the first ten runs only, through the differences between
// neighbours.
TEST_F(RenderedLine, APointsCpkAndControlChartStandWhereItsValuesPutThem) {
  // The chart runs in order of time across all units, and the moving ranges depend on that order.
  std::vector<line::Attempt> byStart;
  for (const line::Attempt& a : attempts_) byStart.push_back(a);
  std::stable_sort(byStart.begin(), byStart.end(),
                   [](const auto& a, const auto& b) { return a.startUtc < b.startUtc; });
  std::vector<double> values;
  for (const line::Attempt& a : byStart) values.push_back(a.level);
  const double n = static_cast<double>(values.size());
  double mean = 0;
  for (double v : values) mean += v / n;
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  const double s = std::sqrt(squares / (n - 1));
  // The nearer limit decides: a mean 4 below the upper and 2 above the lower limit, with s = 0.5,
  // gives 2 / 1.5 = 1.33.
  const double cpk = std::min(line::LevelUpper - mean, mean - line::LevelLower) / (3 * s);
  // The chart's baseline: the first 10 runs, asked for in the query.
  constexpr std::size_t Baseline = 10;
  double centre = 0, ranges = 0;
  // Ten values have nine neighbouring pairs, hence the division by Baseline - 1 below. If the nine
  // ranges add up to 10.152, their mean is 1.128 and sigma is 1.
  for (std::size_t i = 0; i < Baseline; ++i) {
    centre += values[i] / Baseline;
    if (i > 0) ranges += std::abs(values[i] - values[i - 1]);
  }
  const double sigma = ranges / (Baseline - 1) / 1.128;
  const double lower = centre - 3 * sigma, upper = centre + 3 * sigma;
  // docs/line-view.md: x from 64 to 672 in equal slots, y from 256 up to 16 over the values,
  // the lines and the limits, a twentieth of their range beyond each end.
  double low = std::min({lower, line::LevelLower}), high = std::max({upper, line::LevelUpper});
  // Every value widens the range, so no point can fall outside the chart.
  for (double v : values) low = std::min(low, v), high = std::max(high, v);
  const double pad = (high - low) / 20;
  low -= pad;
  high += pad;

  // The plan's name is percent-encoded in PlanQuery, since a bare & in it would end the parameter.
  // The baseline has to match the constant above.
  const auto page = Rendered("/point?" + PlanQuery + "&step=1&point=1&baseline=10");
  const auto shown = page->Nodes("//dd[@id='cpk']");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(XmlQuery::Content(shown[0]), Fixed(cpk, 2));
  // local-name() finds the SVG elements whether or not the parser gave them a namespace.
  const auto circles = page->Nodes(
      "//*[local-name()='svg' and contains(@class, 'control-chart')]"
      "//*[local-name()='circle']");
  // Fatal, because the loop indexes the circles by the values' positions.
  ASSERT_EQ(circles.size(), values.size());
  int beyond = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    // Each point stands in the middle of its slot: with 16 values a slot is 38 wide and the first
    // centre is at 83.
    EXPECT_NEAR(std::stod(XmlQuery::Attribute(circles[i], "cx")), 64 + (i + 0.5) * 608 / n, 1e-6);
    // SVG's y grows downwards, so low maps to 256 and high to 16.
    EXPECT_NEAR(std::stod(XmlQuery::Attribute(circles[i], "cy")),
                256 - 240 * (values[i] - low) / (high - low), 1e-6);
    // A value exactly on a control line is not beyond it.
    const bool out = values[i] < lower || values[i] > upper;
    beyond += out;
    EXPECT_EQ(XmlQuery::Attribute(circles[i], "class"), out ? "value beyond" : "value");
  }
  // Makes sure that the marked case occurs at all, so the class check above covers both outcomes.
  EXPECT_GT(beyond, 0) << "the drift of the last runs is marked";
  EXPECT_EQ(page->Nodes("//table[@id='beyond']//tr[td]").size(), static_cast<std::size_t>(beyond));
}

TEST_F(RenderedLine, TheStylesheetAppliesUnderThePolicyServedAndAsTheDashboardsFiles) {
  ChildProcess dashboard(HelperProgram("quorva-measure"),
                         {"results", "dashboard", "--store", location_, "--output",
                          (folder_.Path() / "dashboard").string()},
                         ChildProcess::Errors::Output);
  // The output is read to its end before waiting, so the child cannot block on a full pipe.
  const std::string printed = dashboard.ReadAll();
  ASSERT_EQ(dashboard.Wait(), 0) << printed;
  const std::string file = "file://" + (folder_.Path() / "dashboard" / "index.html").string();
  // The same page by both routes: over HTTP from the server, and from disk, where the stylesheet
  // has to be found as a neighbouring file.
  for (const std::string& url : {server_->Origin() + "/", file}) {
    SCOPED_TRACE(url);
    const std::string shot = (folder_.Path() / "shot.png").string();
    const MeasureRun run =
        Chromium(folder_, {"--screenshot=" + QString::fromStdString(shot), "--window-size=800,200",
                           QString::fromStdString(url)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage image(QString::fromStdString(shot));
    // A missing or unreadable screenshot gives a null image, which has no pixel to compare.
    ASSERT_FALSE(image.isNull());
    // The navigation bar's colour, which only the stylesheet gives.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(0x1d, 0x2b, 0x3a));
  }
}

}  // namespace
