// The station's files read within bounds: a text nested too deep, an array too long, a number
// too large or a file too big is refused where it goes wrong, with a message that quotes only
// an escaped excerpt; levels beyond what a level can be are refused; names follow the typed
// text rule; and the sweep plot stays in its frame whatever the limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "station/Excerpt.h"
#include "station/JsonSource.h"
#include "station/PlanReader.h"
#include "station/SweepPlot.h"
#include "station/TypedText.h"

namespace {

// Plans with one fault each are built as strings, parsed, and the resulting PlanError is compared
// with the position, key path and reason expected for that fault. Small builders put the texts
// together, so the columns in the expectations follow from the exact spacing of their literals.
// The remaining tests call the size limit, the text rule, the excerpt and the plot's axis
// directly, at and beyond their bounds.
const station::MeasurementRanges Ranges{250, 12000, 0, 1, 100, 3600000, 100};

// One faulty text and what its message must say. The fault only labels a failure, where must
// follow the file's name directly, and why may stand anywhere in the message.
struct Refusal {
  const char* fault;
  std::string text;
  std::string where;  // "line:column: key: " as the message starts after the file's name
  std::string why;    // a part of the message
};

// Both arguments are pasted in unescaped, so a JSON escape in a name reaches the parser as an
// escape. With the name "p", 44 characters come before the step, which therefore starts at column
// 45 and has its first key at column 46. Changing the spacing here shifts the expected columns.
std::string Plan(const std::string& name, const std::string& step) {
  return "{\"name\": \"" + name + "\", \"program\": \"p.out\", \"steps\": [" + step + "]}";
}

// With the name "t", 92 characters come before the limits. In a plan named "p" the limits thus
// open at column 137, and the key inside level_db_spl starts at column 155, as the expectations
// say.
std::string Tone(const std::string& name, const std::string& limits) {
  return "{\"name\": \"" + name +
         "\", \"type\": \"tone\", \"channel\": 1, \"frequency_hz\": 1000, \"level_db\": 80, "
         "\"limits\": " +
         limits + "}";
}

std::string Repeated(const std::string& part, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += part;
  return text;
}

// Positions point at the key or element at fault. In the array of zeros the bracket is at column
// 11 and element n at column 12 + 2n, so element 1000, the first one too many, is at 2012: the
// reader stops there and does not go through the other 49000.
std::vector<Refusal> Refusals() {
  const std::string zeros = "[" + Repeated("0,", 50000) + "0]";
  const std::string key = Repeated("k", 1000000);
  return {
      {"nested 100000 deep", Repeated("[", 100000) + Repeated("]", 100000),
       "1:17: " + Repeated("[0]", 16) + ": ", "nested deeper than 16 levels"},
      {"a steps array of 50001 zeros", "{\"steps\": " + zeros + "}", "1:2012: steps[1000]: ",
       "an array of more than 1000 elements"},
      {"a number too large", "{\"name\": 1e999}", "1:10: ", "a number too large for a double"},
      {"a level limit of 1e300", Plan("p", Tone("t", "{\"level_db_spl\": {\"upper\": 1e300}}")),
       "1:155: steps[0].limits.level_db_spl.upper: ", "1e+300 lies outside -1000 to 1000 dB"},
      {"a step name with ESC and CR", Plan("p", Tone("a\\u001b[2J\\rb", "{}")),
       "1:46: steps[0].name: ", "the text holds a control character"},
      {"a plan name that overrides the direction", Plan("\\u202Ep", Tone("t", "{}")),
       "1:2: name: ", "the text holds a bidirectional override or isolate"},
      {"a plan name of blanks", Plan(" \\u00a0", Tone("t", "{}")), "1:2: name: ",
       "the text is only blanks"},
      {"an age below 0",
       "{\"name\": \"p\", \"program\": \"p.out\", \"calibration\": {\"max_age_hours\": -0.1}, "
       "\"steps\": [" +
           Tone("t", "{}") + "]}",
       "1:51: calibration.max_age_hours: ", "-0.1: a check's age above 0 is needed"},
      {"a level's spread beyond what levels can spread",
       Plan("p", Tone("t", "{\"level_db_spl\": {\"standard_deviation\": 1000.5}}")),
       "1:155: steps[0].limits.level_db_spl.standard_deviation: ",
       "1000.5 lies outside 0 to 1000 dB"},
      {"a megabyte key", "{\"" + key + "\": 1}", "1:2: " + Repeated("k", 64) + "...: ",
       "unknown key"},
      {"an invalid byte", "{\"name\": \"a\xFF\"}", "1:12: ", "last read: '\"a\\xFF'"},
  };
}

TEST(BoundedPlans, AreRefusedWhereTheyGoWrongWithAnExcerptOnly) {
  for (const Refusal& refusal : Refusals()) {
    SCOPED_TRACE(refusal.fault);
    try {
      station::ParsePlanText("plan.json", refusal.text, Ranges);
      // Reached only when the plan was accepted; it records a failure and lets the loop go on to
      // the next fault.
      ADD_FAILURE() << "taken";
    } catch (const station::PlanError& error) {
      const std::string what = error.what();
      EXPECT_TRUE(what.starts_with("plan.json:" + refusal.where)) << what;
      EXPECT_NE(what.find(refusal.why), std::string::npos) << what;
      // Nothing quoted whole: no raw control or invalid byte, no megabyte.
      EXPECT_LT(what.size(), 300u);
      // The cast matters where char is signed: bytes from 0x80 up would be negative there and
      // count as control characters.
      for (char c : what) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == '\xFF');
    }
  }
}

TEST(BoundedPlans, AFileLargerThanItsLimitIsRefusedUnread) {
  // The process id in the name keeps test processes running side by side from sharing one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bounded-" + std::to_string(::getpid()) + ".json");
  {
    // The inner scope closes the stream, leaving an empty file; resize_file needs one that exists.
    std::ofstream out(file);
  }
  // Sparse: 100 MB that were never written, so that a read of them would show.
  std::filesystem::resize_file(file, 100 * station::Mebibyte);
  try {
    station::ReadPlan(file.string(), Ranges);
    ADD_FAILURE() << "taken";
  } catch (const station::PlanError& error) {
    EXPECT_EQ(std::string(error.what()), file.string() + ":1:1: the file is larger than 1024 KiB");
  }
  std::filesystem::remove(file);
  // The same limit holds for text already in memory: a single byte over mostBytes is enough.
  EXPECT_THROW(station::JsonSource("t", std::string(station::CurveLimits.mostBytes + 1, ' '),
                                   station::CurveLimits),
               station::PlanError);
}

TEST(TypedText, RefusesControlsOverridesInvalidBytesAndBlanks) {
  struct Case {
    std::string text;
    std::optional<std::string> why;
  };
  // An empty why means that the text is accepted. The controls U+0085 and U+009F take two bytes in
  // UTF-8, neither below 0x20, so a check of single bytes for small values would miss them.
  const Case cases[] = {
      {"Prüfstand 3", std::nullopt},
      {"SN-0042 \u05d0", std::nullopt},
      {"", "an empty text"},
      {"a\x1b", "the text holds a control character"},
      {"a\x7f", "the text holds a control character"},
      {"a\u0085", "the text holds a control character"},
      {"a\u009f", "the text holds a control character"},
      {"a\u202a", "the text holds a bidirectional override or isolate"},
      {"a\u202e", "the text holds a bidirectional override or isolate"},
      {"a\u2066", "the text holds a bidirectional override or isolate"},
      {"a\u2069", "the text holds a bidirectional override or isolate"},
      {"a\xff", "the text is not UTF-8"},
      {"\xc0\xaf", "the text is not UTF-8"},
      {" ", "the text is only blanks"},
      {"\u3000\u00a0\u200b", "the text is only blanks"},
  };
  for (const Case& c : cases) EXPECT_EQ(station::WhyNotTypedText(c.text), c.why) << c.text;
}

TEST(Excerpt, IsBoundedAndEscapesWhatATerminalWouldRun) {
  // The escape character and the override are written out byte by byte, three bytes for U+202E,
  // while the printable ü passes through unchanged.
  EXPECT_EQ(station::Excerpt("a\x1b[2J\u202e\xff\u00fc"), "a\\x1B[2J\\xE2\\x80\\xAE\\xFF\u00fc");
  // Exactly 64 characters stay whole; the dots appear from the 65th on.
  EXPECT_EQ(station::Excerpt(std::string(64, 'x')), std::string(64, 'x'));
  EXPECT_EQ(station::Excerpt(std::string(65, 'x')), std::string(64, 'x') + "...");
  // Characters, not bytes, are counted.
  EXPECT_EQ(station::Excerpt(Repeated("\u00fc", 70)), Repeated("\u00fc", 64) + "...");
}

TEST(SweepPlot, HoldsAMaskOfAnyWidthToABoundedAxisAndItsFrame) {
  const station::PlotFrame frame;
  for (double width : {1e2, 1e8, 1e300}) {
    std::vector<station::PointResult> points(2);
    for (station::PointResult& point : points) {
      point.statistics.mean = 80.0;
      point.limits.lower = 80.0 - width;
      point.limits.upper = 80.0 + width;
    }
    const station::LevelAxis axis = station::LevelAxisOf(points);
    // The mean of 80 lies midway between 35 and 125. Even the narrowest mask, from -20 to 180, is
    // wider than that, so all three widths must end at the same axis.
    EXPECT_EQ(axis.lowestDb, 35.0) << width;
    EXPECT_EQ(axis.highestDb, 125.0) << width;
    // Levels far off the axis are held to the frame's edges, the low one to the bottom and the
    // high one to the top.
    EXPECT_EQ(station::PlotY(frame, axis, -1e4), frame.bottom);
    EXPECT_EQ(station::PlotY(frame, axis, 1e4), frame.top);
  }
}

}  // namespace
