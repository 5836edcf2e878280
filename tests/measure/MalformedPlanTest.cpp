// Every malformed plan is refused before the device is opened (the trace holds no call), with
// exit code 2 and the file, line, column and key of the fault. Each case marks with @ the place
// the message must name; the test counts its line and column itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/measure/PlanTestSupport.h"

namespace {

// One row of the table that Cases() builds. The test puts the real path in for PROGRAM, lets
// Locate take out the @ and count its place, writes the rest as a plan file and holds the
// program's message against `key` and `why`. `fault` is only the label shown when a check fails.
struct MalformedPlan {
  const char* fault;
  std::string text;  // PROGRAM stands for the program's path, @ for the fault's place
  // When it is empty, the expected message goes from the column straight to the reason, with no
  // key part between.
  std::string key;   // empty for a fault of the JSON itself
  std::string why;   // a part of the message
};

constexpr const char* Head = "{\"name\": \"p\", \"program\": \"PROGRAM\",\n";

// A tone step; `extra` goes in front of its limits.
std::string Tone(const std::string& extra = "", const std::string& limits = "{}") {
  return "{\"name\": \"t\", \"type\": \"tone\", \"channel\": 1, \"frequency_hz\": 1000,\n"
         " \"level_db\": 80, \"settle_ms\": 0, " +
         extra + "\"limits\": " + limits + "}";
}

// The default for `shifted` lies beyond the counts used here, so no point is shifted. A shifted
// point takes the next frequency, so `shifted` must stay below the last index of SweepHz. Mask(11,
// 3) gives point 3 the 1500 Hz of point 4 where the sweep has 1000 Hz.
std::string Mask(std::size_t count, std::size_t shifted = 99) {
  std::string mask;
  for (std::size_t i = 0; i < count; ++i) {
    mask +=
        std::string(i == 0 ? "" : ",\n  ") + "{" + (i == shifted ? "@" : "") +
        "\"frequency_hz\": " + std::to_string(static_cast<int>(SweepHz[i == shifted ? i + 1 : i])) +
        ", \"lower\": 70, \"upper\": 90}";
  }
  return "[" + mask + "]";
}

// `mark` puts the @ on the limits' key.
std::string Sweep(const std::string& limits, bool mark = false) {
  // `limits` is pasted in as raw JSON, so a case can give a mask, a reference or both, and can
  // carry its own @ inside when `mark` is false.
  return "{\"name\": \"s\", \"type\": \"sweep\", \"channel\": 2, \"level_db\": 80,\n " +
         std::string(mark ? "@" : "") + "\"limits\": " + limits + "}";
}

std::string Steps(const std::string& steps) {
  return Head + std::string("\"steps\": [") + steps + "]}";
}

// The @ follows one rule: an unknown key or a wrong value is marked at its key, a missing key at
// the brace of the object that lacks it, a wrong array element at the element, and a JSON fault at
// the character that breaks it. Some cases hold a second fault on purpose or by brevity: the step
// with a repeated name also lacks its channel and level, and the message must still name the
// repeated name. A new case needs exactly one @.
std::vector<MalformedPlan> Cases() {
  return {
      {"a trailing comma", Head + std::string("\"steps\": [") + Tone() + "],\n@}", "",
       "unexpected '}'"},
      {"an unknown key", Head + std::string("@\"colour\": \"red\", \"steps\": [") + Tone() + "]}",
       "colour", "unknown key"},
      {"an unknown step key", Steps(Tone("@\"volume\": 3, ")), "steps[0].volume", "unknown key"},
      {"an unknown calibration key",
       Head + std::string("\"calibration\": {@\"max_age\": 3},\n\"steps\": [") + Tone() + "]}",
       "calibration.max_age", "unknown key"},
      {"a check's age in hours and in days",
       Head + std::string("\"calibration\": {\"max_age_hours\": 1, @\"max_age_days\": 1},\n") +
           "\"steps\": [" + Tone() + "]}",
       "calibration.max_age_days", "max_age_hours is given too"},
      {"a check's age of 0",
       Head + std::string("\"calibration\": {@\"max_age_hours\": 0},\n\"steps\": [") + Tone() +
           "]}",
       "calibration.max_age_hours", "a check's age above 0 is needed"},
      {"a microphone no step measures",
       Head + std::string("\"calibration\": {@\"microphone_2\": {\"max_age_days\": 1}},\n") +
           "\"steps\": [" + Tone() + "]}",
       "calibration.microphone_2", "no step measures microphone 2"},
      {"an unknown key of a microphone's calibration",
       Head + std::string("\"calibration\": {\"microphone_1\": {@\"curve\": \"x.txt\"}},\n") +
           "\"steps\": [" + Tone() + "]}",
       "calibration.microphone_1.curve", "unknown key"},
      {"a key given twice", Steps(Tone("@\"channel\": 2, ")), "steps[0].channel",
       "the key is given twice"},
      {"a channel as a string",
       Steps("{\"name\": \"t\", \"type\": \"tone\", @\"channel\": \"1\", \"frequency_hz\": 1000, "
             "\"level_db\": 80, \"limits\": {}}"),
       "steps[0].channel", "a whole number is needed, not a string"},
      {"channel 3",
       Steps("{\"name\": \"t\", \"type\": \"tone\", @\"channel\": 3, \"frequency_hz\": 1000, "
             "\"level_db\": 80, \"limits\": {}}"),
       "steps[0].channel", "3 lies outside 1 to 2"},
      {"a frequency above the spectrum",
       Steps("{\"name\": \"t\", \"type\": \"tone\", \"channel\": 1,\n  @\"frequency_hz\": 20000, "
             "\"level_db\": 80, \"limits\": {}}"),
       "steps[0].frequency_hz", "20000 lies outside 250 to 12000 Hz"},
      {"a level with a fraction",
       Steps("{\"name\": \"t\", \"type\": \"tone\", \"channel\": 1, \"frequency_hz\": 1000, "
             "@\"level_db\": 80.5, \"limits\": {}}"),
       "steps[0].level_db", "a whole number is needed, not one with a fraction or an exponent"},
      {"a level above 100",
       Steps("{\"name\": \"t\", \"type\": \"tone\", \"channel\": 1, \"frequency_hz\": 1000, "
             "@\"level_db\": 101, \"limits\": {}}"),
       "steps[0].level_db", "101 lies outside 0 to 100 dB"},
      {"a sweep at level 0",
       Steps("{\"name\": \"s\", \"type\": \"sweep\", \"channel\": 2, @\"level_db\": 0,\n"
             " \"limits\": {\"mask\": " +
             Mask(11) + "}}"),
       "steps[0].level_db", "0 lies outside 1 to 100 dB"},
      {"a negative settle time",
       Steps("{\"name\": \"t\", \"type\": \"tone\", \"channel\": 1, \"frequency_hz\": 1000, "
             "\"level_db\": 80,\n  @\"settle_ms\": -5, \"limits\": {}}"),
       "steps[0].settle_ms", "-5 lies outside 0 to 3600000 ms"},
      {"no level",
       Steps("@{\"name\": \"t\", \"type\": \"tone\", \"channel\": 1, \"frequency_hz\": 1000, "
             "\"limits\": {}}"),
       "steps[0].level_db", "missing"},
      {"no program", "@{\"name\": \"p\", \"steps\": [" + Tone() + "]}", "program", "missing"},
      {"no steps", std::string(Head) + "@\"steps\": []}", "steps", "an empty array"},
      {"steps not an array", std::string(Head) + "@\"steps\": {}}", "steps",
       "an array is needed, not an object"},
      {"an unknown step type", Steps("{\"name\": \"t\", @\"type\": \"noise\", \"channel\": 1}"),
       "steps[0].type", "\"noise\" is none of \"tone\", \"sweep\", \"balance\""},
      {"an unknown distortion", Steps(Tone("@\"distortion\": \"sinad\", ")), "steps[0].distortion",
       "\"sinad\" is none of \"thd\", \"tdc\""},
      {"a lower distortion limit",
       Steps(Tone("", "{\"distortion_percent\": {@\"lower\": 1, \"upper\": 3}}")),
       "steps[0].limits.distortion_percent.lower", "unknown key"},
      {"a lower limit above the upper",
       Steps(Tone("", "{\"level_db_spl\": {@\"lower\": 82, \"upper\": 78}}")),
       "steps[0].limits.level_db_spl.lower", "the lower limit lies above the upper one"},
      {"a negative deviation limit",
       Steps(Tone("", "{\"level_db_spl\": {@\"standard_deviation\": -1}}")),
       "steps[0].limits.level_db_spl.standard_deviation", "-1 lies outside 0 to"},
      {"a mask of ten", Steps(Sweep("{@\"mask\": " + Mask(10) + "}")), "steps[0].limits.mask",
       "an array of 11 is needed, not of 10"},
      {"a mask shifted by one", Steps(Sweep("{\"mask\": " + Mask(11, 3) + "}")),
       "steps[0].limits.mask[3].frequency_hz", "1500 Hz is not the sweep's frequency 1000 Hz"},
      {"a mask and a reference",
       Steps(Sweep("{\"mask\": " + Mask(11) + ", \"reference\": {\"file\": \"c.json\"}}", true)),
       "steps[0].limits", "either mask or reference is needed, and not both"},
      {"a balance of a later step",
       Steps(Tone() +
             ",\n{\"name\": \"b\", \"type\": \"balance\", \"steps\": [\"t\", @\"s\"], "
             "\"limit_db\": 1},\n" +
             Sweep("{\"mask\": " + Mask(11) + "}")),
       "steps[1].steps[1]", "\"s\" names no earlier step"},
      {"a repeat count of 0", Head + std::string("@\"repeats\": 0, \"steps\": [") + Tone() + "]}",
       "repeats", "0 lies outside 1 to 100"},
      {"a name given to two steps", Steps(Tone() + ", {@\"name\": \"t\", \"type\": \"tone\"}"),
       "steps[1].name", "\"t\" names an earlier step too"},
      {"a bad escape in a string", Head + std::string("\"steps\": [{\"name\": \"a\\@q\"}]}"), "",
       "invalid string"},
      // Columns count characters: the two-byte ü is one.
      {"a key after a name with an umlaut",
       Steps(Tone().replace(Tone().find("\"t\""), 3, "\"Prüfung\", @\"x\": 1")), "steps[0].x",
       "unknown key"},
  };
}

// The 1-based line and column of the @ in `text`, counted in characters, and the text without it.
struct Marked {
  std::string text;
  int line = 1;
  int column = 1;
};

// Takes the first @ as the mark, so nothing before it, the program's path included, may hold
// another. The loop walks only the text in front of the mark, which makes line and column those of
// the character right after it.
Marked Locate(std::string text) {
  Marked marked;
  const std::size_t at = text.find('@');
  EXPECT_NE(at, std::string::npos) << text;
  for (std::size_t i = 0; i < at; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++marked.line;
      marked.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++marked.column;
    }
  }
  // Removing the @ moves only what follows it, so the counted place is where the marked character
  // stands in the written file.
  marked.text = text.erase(at, 1);
  return marked;
}

// The first loop writes the plans and queues one run for each, RunAll carries them out, and the
// second loop compares. `runs`, `marks` and `files` grow together with `cases`, so one index names
// the same case in all of them; a case skipped in the first loop would pair results with the wrong
// plan.
TEST(MalformedPlans, AreRefusedBeforeAnyDeviceCallWithFileLineColumnAndKey) {
  const ScratchFolder folder;
  const std::vector<MalformedPlan> cases = Cases();
  std::vector<UnitRun> runs;
  std::vector<Marked> marks;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string text = cases[i].text;
    const std::size_t program = text.find("PROGRAM");
    // The case without a program holds no PROGRAM, hence the test for npos. The path goes in
    // before Locate counts, so that the place is that of the text as written to the file.
    if (program != std::string::npos) text.replace(program, 7, ProgramPath());
    marks.push_back(Locate(text));
    files.push_back((folder.Path() / ("plan" + std::to_string(i) + ".json")).string());
    WriteText(files.back(), marks.back().text);
    // The serial is given because a run without one is refused with the same exit code, and the
    // plan's own fault would not be what is tested.
    runs.push_back(
        {{"run", QString::fromStdString(files.back()), "--serial", "U"}, Unit("ideal", 1)});
  }
  const std::vector<MeasureRun> results = RunAll(runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].fault);
    const MeasureRun& run = results[i];
    EXPECT_EQ(run.exitCode, ExitPlanWrong);
    // The streamed front() is evaluated only when the expectation fails, that is when the trace
    // holds at least one line.
    EXPECT_TRUE(run.trace.empty()) << run.trace.front();
    EXPECT_EQ(run.out, "");
    // For the unknown step key this is the path of plan2.json followed by ":3:34: steps[0].volume:
    // ".
    const std::string where = "quorva-measure: " + files[i] + ":" + std::to_string(marks[i].line) +
                              ":" + std::to_string(marks[i].column) + ": " +
                              (cases[i].key.empty() ? "" : cases[i].key + ": ");
    EXPECT_TRUE(run.err.starts_with(where)) << run.err << "\nnot at\n" << where;
    // Only a part of the reason is looked for, since some cases leave out how the message goes on,
    // as with "-1 lies outside 0 to".
    EXPECT_NE(run.err.find(cases[i].why), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("\n"));
  }
}

// The same plan runs twice. The first run finds no curve.json and must end with the exit code for
// files; then a curve with one point too few is written, and the second run must end with the code
// for a wrong plan, at a place in the curve and not in the plan.
TEST(MalformedPlans, AReferenceCurveIsReadAsStrictlyAndAMissingOneIsAFileError) {
  const ScratchFolder folder;
  const std::string curve = (folder.Path() / "curve.json").string();
  const std::string plan = (folder.Path() / "plan.json").string();
  std::string text =
      Steps(Sweep("{\"reference\": {\"file\": \"curve.json\", \"tolerance_db\": 1}}"));
  // No test for npos is needed here: Steps puts Head in front, and Head holds PROGRAM.
  text.replace(text.find("PROGRAM"), 7, ProgramPath());
  WriteText(plan, text);
  const QStringList arguments = {"run", QString::fromStdString(plan), "--serial", "U"};

  // This run has to come before the curve is written, or there would be no missing file.
  const MeasureRun missing = RunMeasure(arguments, Unit("ideal", 1), folder.Path());
  EXPECT_EQ(missing.exitCode, ExitFiles);
  EXPECT_EQ(missing.err,
            "quorva-measure: '" + curve + "' cannot be read: No such file or directory\n");
  EXPECT_TRUE(missing.trace.empty());

  // Ten points, the second line's opening bracket.
  std::string points;
  for (std::size_t i = 0; i < 10; ++i)
    points += std::string(i == 0 ? "" : ", ") +
              "{\"frequency_hz\": " + std::to_string(static_cast<int>(SweepHz[i])) +
              ", \"level_db_spl\": 80}";
  // The key points follows the newline and one blank, which is the 2:2 that the message must give.
  WriteText(curve, "{\"description\": \"short\",\n \"points\": [" + points + "]}");
  const MeasureRun short_ = RunMeasure(arguments, Unit("ideal", 1), folder.Path());
  EXPECT_EQ(short_.exitCode, ExitPlanWrong);
  EXPECT_EQ(short_.err,
            "quorva-measure: " + curve + ":2:2: points: an array of 11 is needed, not of 10\n");
  EXPECT_TRUE(short_.trace.empty());
}

}  // namespace

namespace {

// The plan on disk is a valid one, so the arguments are the only thing left to refuse. The rows
// run one after another in the same folder, each against its own whole message.
TEST(WrongCommandLines, OfRunMaskAndCheckAreRefusedWithTheUsageBeforeTheDevice) {
  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan, Plan("p", nlohmann::json::array({ToneStep("t", 1, 1000, 80, {})})).dump());
  const QString p = QString::fromStdString(plan);
  struct Case {
    QStringList arguments;
    // What stands between the program's name and the usage; it is compared in full, not searched
    // for.
    std::string message;
  };
  // Both spellings of an option count as one, so --serial=S and --serial T clash. Control and
  // direction characters must come back as their UTF-8 bytes: U+0085 as \xC2\x85, U+202E as
  // \xE2\x80\xAE. In the mask rows a.json and b.json are never written, so the options must be
  // judged before a report is opened; 1e999 is beyond the largest double and so not finite.
  const Case cases[] = {
      {{"run", p}, "run needs --serial"},
      {{"run", "--serial", "S"}, "run needs a plan file"},
      {{"run", p, p, "--serial", "S"}, "run takes one plan file"},
      {{"run", p, "--serial", "S", "--format", "csv"}, "--format: 'csv' is neither text nor json"},
      {{"run", p, "--serial", "S", "--channel", "1"}, "run takes no option '--channel'"},
      {{"run", p, "--serial", "S", "--stop-on-fail=yes"}, "--stop-on-fail takes no value"},
      {{"run", p, "--serial", "S", "--serial", "T"}, "--serial is given twice"},
      {{"run", p, "--serial=S", "--serial", "T"}, "--serial is given twice"},
      {{"run", p, "--serial=", "--store", "s"}, "--serial needs a text"},
      {{"run", p, "--serial", ""}, "--serial needs a text"},
      {{"run", p, "--serial", "S\tT"}, "--serial: the text holds a control character (S\\x09T)"},
      {{"run", p, "--serial", "S", "--operator", QString::fromUtf8("A\u0085B")},
       "--operator: the text holds a control character (A\\xC2\\x85B)"},
      {{"run", p, "--serial", "S", "--station", QString::fromUtf8("st\u202Eation")},
       "--station: the text holds a bidirectional override or isolate (st\\xE2\\x80\\xAEation)"},
      {{"run", p, "--serial", " "}, "--serial: the text is only blanks ( )"},
      {{"run", p, "--serial", "S", "--correction", "01:m.txt"},
       "--correction: the microphone before the colon is 1 or 2, not '01'"},
      {{"run", p, "--serial", "S", "--correction", "+1:m.txt"},
       "--correction: the microphone before the colon is 1 or 2, not '+1'"},
      {{"run", p, "--serial", "S", "--correction", " 1:m.txt"},
       "--correction: the microphone before the colon is 1 or 2, not ' 1'"},
      {{"check"}, "check needs a plan file"},
      {{"check", p, "--serial", "S"}, "check takes no option '--serial'"},
      {{"run", p, "--serial", "S", "--junit"}, "--junit needs a value"},
      {{"mask", "a.json", "b.json", "--k", "-1", "--floor", "1", "--output", "o.json"},
       "--k: -1 is outside 0 to 100"},
      {{"mask", "a.json", "b.json", "--k", "3", "--floor", "1e999", "--output", "o.json"},
       "--floor: '1e999' is not a finite number"},
      {{"mask", "a.json", "b.json", "--k", "3", "--floor", "1"}, "mask needs --output"},
      {{"mask", "a.json", "b.json", "--k=-1", "--floor", "1", "--output", "o.json"},
       "--k: -1 is outside 0 to 100"},
  };
  for (const Case& c : cases) {
    const MeasureRun run = RunMeasure(c.arguments, Unit("ideal", 1), folder.Path());
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(run.exitCode, ExitPlanWrong);
    // The usage must start on the line right after the message, so a message with anything added
    // at its end fails too.
    EXPECT_TRUE(run.err.starts_with("quorva-measure: " + c.message + "\nusage: ")) << run.err;
    EXPECT_TRUE(run.trace.empty());
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
