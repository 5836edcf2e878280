// quorva-measure's one option grammar: --name VALUE and --name=VALUE are the same option, and a
// number is its text alone, a blank before it refused as one after it is.
#include <gtest/gtest.h>

#include <string>

#include "tests/measure/MeasureRun.h"

namespace {

constexpr int ExitBadArguments = 2;

TEST(OptionGrammar, AValueAfterAnEqualsSignIsTheValueAfterABlank) {
  // Model and seed are fixed so that the two runs can be compared text for text.
  const QProcessEnvironment model = SimulatorModel("default", 7);
  for (const char* command : {"tone", "sweep"}) {
    // After the command, names and values must alternate, because the loop below joins them in
    // pairs: "--channel", "2" becomes "--channel=2". An option without a value would shift the
    // pairs after it.
    QStringList spaced = {command,       "--channel", "2",        "--level", "75",
                          "--settle-ms", "0",         "--format", "csv"};
    if (std::string(command) == "tone") spaced += {"--frequency", "1500", "--mic", "1"};
    QStringList joined = {command};
    for (qsizetype i = 1; i + 1 < spaced.size(); i += 2) joined += spaced[i] + "=" + spaced[i + 1];
    const MeasureRun withBlanks = RunMeasure(spaced, model);
    const MeasureRun withEquals = RunMeasure(joined, model);
    EXPECT_EQ(withBlanks.exitCode, 0) << withBlanks.err;
    EXPECT_EQ(withEquals.exitCode, 0) << withEquals.err;
    // Two empty outputs would be equal as well.
    EXPECT_FALSE(withBlanks.out.empty());
    EXPECT_EQ(withEquals.out, withBlanks.out) << command;
    EXPECT_EQ(withEquals.trace, withBlanks.trace) << command;
  }
}

struct NumberOption {
  // Becomes part of the test's name, where gtest takes no dashes, so the option's own text cannot
  // serve.
  const char* name;
  const char* option;
  // A number the option takes when it stands alone, so that the blank is the only fault.
  const char* number;
};

class BlankBesideANumber : public testing::TestWithParam<NumberOption> {};

TEST_P(BlankBesideANumber, BeforeItIsRefusedAsAfterIt) {
  const NumberOption& c = GetParam();
  QStringList base = {"tone", "--channel", "1", "--frequency", "1000", "--level", "80"};
  // An option already in `base` has its value replaced, so it is not given twice; --mic and
  // --settle-ms are not there, give -1 and are added at the end.
  const qsizetype at = base.indexOf(c.option);
  for (const std::string& text : {" " + std::string(c.number), std::string(c.number) + " ",
                                  " " + std::string(c.number) + " "}) {
    QStringList arguments = base;
    if (at >= 0) {
      arguments[at + 1] = QString::fromStdString(text);
    } else {
      arguments += {c.option, QString::fromStdString(text)};
    }
    for (const bool equals : {false, true}) {
      QStringList given = arguments;
      if (equals) {
        // The value is joined to its name and its own entry removed, which leaves one argument
        // such as "--level= 80".
        const qsizetype i = given.indexOf(c.option);
        given[i] += "=" + given[i + 1];
        given.removeAt(i + 1);
      }
      const MeasureRun run = RunMeasure(given);
      EXPECT_EQ(run.exitCode, ExitBadArguments) << "'" << text << "'";
      // The blanks must come back inside the quotes, and the message must end its line there.
      EXPECT_TRUE(run.err.starts_with("quorva-measure: " + std::string(c.option) + ": '" + text +
                                      "' is not a number\n"))
          << run.err;
      EXPECT_TRUE(run.trace.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlankBesideANumber,
                         testing::Values(NumberOption{"Channel", "--channel", "1"},
                                         NumberOption{"Frequency", "--frequency", "1000"},
                                         NumberOption{"Level", "--level", "80"},
                                         NumberOption{"Microphone", "--mic", "2"},
                                         NumberOption{"SettleTime", "--settle-ms", "0"}),
                         [](const testing::TestParamInfo<NumberOption>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
