// The results panel's list copies the FFT table and the multifrequency table to the clipboard
// with Ctrl+C, line for line as the list shows them.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTest>
#include <string>
#include <vector>

#include "analysis/ReadoutText.h"
#include "testmodule/ProgramState.h"
#include "tests/testmodule/TestModuleFixture.h"

namespace {

// Sends Ctrl+C to the results panel's list and reads the clipboard back as lines, which the tests
// hold against the list's own items or against the table built afresh from Spectrum and BinWidth.
// The table must be shown from the menu first, since the copy takes what the list holds at that
// moment. With no row selected the whole list is copied, otherwise the selected rows alone.
class ResultsTableCopy : public StartedForm {
 protected:
  std::vector<std::string> CopiedLines() {
    // Emptied first, so that a key press that copies nothing gives no lines instead of those of an
    // earlier copy.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form_->ListBox1.Widget(), Qt::Key_C, Qt::ControlModifier);
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    std::vector<std::string> lines;
    // For "a\nb\n" start goes 0, 2, 4; 4 is the text's size and ends the loop with two lines. An
    // empty text gives none.
    for (std::string::size_type start = 0; start < text.size();) {
      const std::string::size_type end = text.find('\n', start);
      EXPECT_NE(end, std::string::npos) << "each line ends with a line feed";
      // The expectation above does not stop the loop. Without this break, end + 1 would wrap round
      // to 0 and the text would be read again without end.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  std::vector<std::string> ListedLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form_->ListBox1.Count(); ++i) lines.push_back(form_->ListBox1.Item(i));
    return lines;
  }
};

TEST_F(ResultsTableCopy, OfTheFftTableWithNothingSelectedGivesIts4096LinesInOrder) {
  form_->CheckBox1.SetChecked(true);
  form_->Button3.Click();
  form_->ShowTable1.Click();
  const std::vector<std::string> copied = CopiedLines();
  ASSERT_EQ(copied.size(), 4096u);
  EXPECT_EQ(copied, analysis::FftTableLines(Spectrum, BinWidth));
  EXPECT_EQ(copied.front(),
            "   0.00 Hz " + std::string(" ") + analysis::RealToText(Spectrum[0]) + "dB SPL");
  EXPECT_TRUE(copied.back().starts_with("11997.07 Hz ")) << copied.back();
}

TEST_F(ResultsTableCopy, OfTheSelectedRowsOfTheMultifrequencyTable) {
  form_->ShowLastSpectra1.Click();
  auto& list = *static_cast<QListWidget*>(form_->ListBox1.Widget());
  ASSERT_EQ(list.count(), 2) << "the heading and the click row before any sweep";
  EXPECT_EQ(CopiedLines(), ListedLines());
  list.item(1)->setSelected(true);
  EXPECT_EQ(CopiedLines(), std::vector<std::string>{form_->ListBox1.Item(1)});
}

TEST_F(ResultsTableCopy, ChangesNothingElseInTheWindow) {
  form_->ShowTable1.Click();
  const Calls before = CallsMade();
  CopiedLines();
  QTest::keyClick(form_->ListBox1.Widget(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(CallsMade(), before) << "no device call";
  EXPECT_TRUE(form_->Panel3.Visible());
  EXPECT_EQ(ListedLines(), analysis::FftTableLines(Spectrum, BinWidth));
}

}  // namespace
