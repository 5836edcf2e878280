// The results panel, when it shows a table, stands above every control of the window it covers:
// nothing of the recording's navigation (the time bar, its label) or of the channel panel shows
// through it, so each of its list's lines can be read.
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

#include "tests/testmodule/TestModuleFixture.h"

namespace {

// Points this far apart cover every control the panel could hide; the smallest, a scroll bar,
// is 17 pixels high.
constexpr int Grid = 4;

struct TableCase {
  const char* name;
  std::function<void(TZidodORE&)> show;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class ResultsPanelOnTop : public StartedForm, public testing::WithParamInterface<TableCase> {};

TEST_P(ResultsPanelOnTop, OverTheRecordingsNavigationAndTheChannelPanel) {
  // A recording shows the navigation controls, the time bar among them.
  form_->Button3.Click();
  ASSERT_TRUE(form_->TimeBar.Visible());
  GetParam().show(*form_);
  ASSERT_TRUE(form_->Panel3.Visible());

  QWidget* client = form_->Panel3.Widget()->parentWidget();
  const QRect panel = form_->Panel3.Widget()->geometry();
  ASSERT_TRUE(panel.intersects(form_->TimeBar.Widget()->geometry()));
  ASSERT_TRUE(panel.intersects(form_->panel1.Widget()->geometry()));
  for (int y = panel.top(); y <= panel.bottom(); y += Grid) {
    for (int x = panel.left(); x <= panel.right(); x += Grid) {
      const QWidget* top = client->childAt(QPoint(x, y));
      ASSERT_NE(top, nullptr);
      if (top != form_->Panel3.Widget() && !form_->Panel3.Widget()->isAncestorOf(top)) {
        FAIL() << "at " << x << ", " << y << " a " << top->metaObject()->className()
               << " stands above the panel";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsPanelOnTop,
    testing::Values(TableCase{"FftTable", [](TZidodORE& f) { f.ShowTable1.Click(); }},
                    TableCase{"MultifrequencyTable",
                              [](TZidodORE& f) { f.ShowLastSpectra1.Click(); }}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
