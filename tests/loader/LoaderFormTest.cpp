// QuorvaLoader's window against the simulated device: the dialog and the load button.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "loader/ProgramState.h"
#include "loader/QuorvaLoader1.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/System.h"
#include "simulator/CallTrace.h"
#include "simulator/SimulatorControl.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDoubles.h"

namespace {

// The window is not shown: its show handler would read the test program's own command line.
class LoaderForm : public testing::Test {
 protected:
  // StartUpPath lives outside the form, so it is emptied lest one test's path reach the next. The
  // log is cleared after the form is made, so that it holds only the calls a test itself causes.
  void SetUp() override {
    StartUpPath = {};
    quorva_sim::ResetDevice(quorva_sim::Config{});
    form_ = CreateForm<TForm1>();
    quorva_sim::ClearCallLog();
  }

  // Declared before form_ and so destroyed after it: the recorder is still there while the form
  // goes.
  MessageRecorder messages_;
  std::unique_ptr<TForm1> form_;
};

struct LoadCase {
  const char* name;
  std::string text;    // Edit1's text
  std::string traced;  // the QV_Initialize line that loads it
};

// 300 bytes in all. Defined above LoadCases, which uses it: globals of one source file are
// initialised in order.
const std::string LongPath = "/" + std::string(299, 'p');

// The number counts the bytes passed, not the traced text: "/a b/c.OUT" counts 10 though its blank
// is written as \x20. Of a longer path the first 255 bytes are passed.
const LoadCase LoadCases[] = {
    {"EmptyField", "", "QV_Initialize 0 "},
    {"MissingFile", "/no/such/folder/Program.OUT", "QV_Initialize 27 /no/such/folder/Program.OUT"},
    {"BlanksInThePath", "/a b/c.OUT", "QV_Initialize 10 /a\\x20b/c.OUT"},
    {"LongerThan255Bytes", LongPath, "QV_Initialize 255 " + LongPath.substr(0, 255)},
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// LoaderForm already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LoaderLoad : public LoaderForm, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoaderLoad, ClosesTheDeviceThenLoadsTheFieldAsItStands) {
  form_->Edit1.SetText(GetParam().text);
  form_->Button2.Click();
  EXPECT_EQ(quorva_sim::CallLog(), (std::vector<std::string>{"QV_Close", GetParam().traced}));
  EXPECT_TRUE(messages_.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderLoad, testing::ValuesIn(LoadCases),
                         [](const testing::TestParamInfo<LoadCase>& info) {
                           return std::string(info.param.name);
                         });

// The command line the form's show handler reads, for one test.
class CommandLineScope {
 public:
  // argv_ points into the member arguments_, not the parameter, which has been moved from; the
  // pointers hold as long as arguments_ is left unchanged.
  explicit CommandLineScope(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    for (const std::string& argument : arguments_) argv_.push_back(argument.c_str());
    platform::SetCommandLine(static_cast<int>(argv_.size()), argv_.data());
  }
  ~CommandLineScope() {
    const char* const program[] = {"loader_form_tests"};
    platform::SetCommandLine(1, program);
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<const char*> argv_;
};

TEST_F(LoaderForm, TheButtonLoadsAStartUpPathAsReceivedUntilTheFieldIsEdited) {
  const TempFolder folder("quorva_loader");
  // Not valid UTF-8: the field can only show it decoded.
  const std::string path = folder.Root().string() + "/caf\xe9.OUT";
  // The file has to exist: the start-up load passes over a path that names no file, while the
  // button hands on even a missing one.
  std::ofstream(path) << "not read by the loader\n";
  const CommandLineScope commandLine({"QuorvaLoader", path});
  // Runs the show handler, which reads the command line and makes the first load, without a
  // QV_Close before it. The two clicks then add two calls each, five in all.
  form_->ShowForm();
  form_->Button2.Click();
  form_->Edit1.SetText(form_->Edit1.Text() + "x");
  form_->Button2.Click();

  const std::vector<std::string> calls = quorva_sim::CallLog();
  ASSERT_EQ(calls.size(), 5u);
  const std::string traced = "QV_Initialize " + std::to_string(path.size()) + " " +
                             quorva_sim::EscapePathBytes(
                                 {reinterpret_cast<const std::uint8_t*>(path.data()), path.size()});
  EXPECT_EQ(calls[0], traced);
  EXPECT_EQ(calls[1], "QV_Close");
  EXPECT_EQ(calls[2], traced);
  EXPECT_EQ(calls[3], "QV_Close");
  // The lone byte e9 was decoded to the replacement character, ef bf bd in UTF-8, so the edited
  // text no longer carries the original byte. The folder in front varies from run to run, hence a
  // search and not an equality.
  EXPECT_NE(calls[4].find("caf\\xef\\xbf\\xbd.OUTx"), std::string::npos) << calls[4];
}

TEST_F(LoaderForm, EveryLoadClosesTheDeviceFirst) {
  form_->Edit1.SetText("/p.OUT");
  form_->Button2.Click();
  form_->Button2.Click();
  EXPECT_EQ(quorva_sim::CallLog(),
            (std::vector<std::string>{"QV_Close", "QV_Initialize 6 /p.OUT", "QV_Close",
                                      "QV_Initialize 6 /p.OUT"}));
}

TEST_F(LoaderForm, TheChosenFileGoesIntoTheFieldAndIsLoadedFromThere) {
  DialogChooser chooser(std::string("/bench/programs/QV_BandPasses.out"));
  form_->Button1.Click();
  ASSERT_EQ(chooser.Requests().size(), 1u);
  EXPECT_EQ(chooser.Requests()[0].description, "*.OUT");
  EXPECT_EQ(chooser.Requests()[0].pattern, "*.OUT");
  EXPECT_EQ(form_->Edit1.Text(), "/bench/programs/QV_BandPasses.out");
  // Choosing loads nothing by itself.
  EXPECT_TRUE(quorva_sim::CallLog().empty());

  form_->Button2.Click();
  EXPECT_EQ(
      quorva_sim::CallLog(),
      (std::vector<std::string>{"QV_Close", "QV_Initialize 33 /bench/programs/QV_BandPasses.out"}));
}

TEST_F(LoaderForm, CancellingTheDialogChangesNothing) {
  form_->Edit1.SetText("/kept/Program.OUT");
  // An empty answer stands for Cancel. The one request recorded shows that the dialog did open.
  DialogChooser chooser(std::nullopt);
  form_->Button1.Click();
  EXPECT_EQ(chooser.Requests().size(), 1u);
  EXPECT_EQ(form_->Edit1.Text(), "/kept/Program.OUT");
  EXPECT_TRUE(quorva_sim::CallLog().empty());
}

// The dialog's pattern matches without regard to case, so the band-pass program's small
// ".out" is listed beside "Calib102.OUT".
TEST(LoaderDialogPattern, ListsProgramFilesWhateverTheCaseOfTheirExtension) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // "Old.OUT.bak" has the extension in the middle, so it is left out only if the pattern has to
  // match the whole name.
  for (const char* name : {"QV_BandPasses.out", "Calib102.OUT", "notes.txt", "Old.OUT.bak"})
    std::ofstream(QDir(folder.path()).filePath(name).toStdString()) << "x\n";

  const QString pattern = QString::fromStdString(platform::CaseInsensitivePattern("*.OUT"));
  const QStringList listed = QDir(folder.path()).entryList({pattern}, QDir::Files, QDir::Name);
  EXPECT_EQ(listed, (QStringList{"Calib102.OUT", "QV_BandPasses.out"}));
}

TEST_F(LoaderForm, LabelsShowADoubledAmpersandAsOne) {
  // ShownText gives the text as displayed, where two ampersands stand for one literal "&"; the
  // blank at the end is kept.
  EXPECT_EQ(form_->Label1.ShownText(), "Call Parameters: OUTFILEPATH&NAME [CLOSE] ");
  EXPECT_EQ(form_->Label2.ShownText(),
            "Program will automatically load file specified in OUTFILEPATH&NAME (No spaces in "
            "Path allowed).");
  EXPECT_EQ(form_->Label3.ShownText(), "Optional [CLOSE] = Program will close after loading.");
}

}  // namespace
