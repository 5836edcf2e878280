// The reports of one run agree with each other: the JSON and the JUnit XML parse strictly and
// say what the text report says, point by point; the HTML page, rendered by headless Chromium,
// shows the verdict and puts every sweep point where the plot's documented geometry puts it.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/measure/HeadlessChromium.h"
#include "tests/measure/PlanTestSupport.h"
#include "tests/support/XmlQuery.h"

namespace {

using json = nlohmann::json;

// A tone that passes, a sweep that a notch fails in places, one whose path is off, and their
// balance.
json MixedPlan() {
  // The tone's distortion carries an upper limit only, while its level has both bounds, so the
  // plan mixes one-sided and two-sided limits.
  json limits = {{"level_db_spl", {{"lower", 78}, {"upper", 82}}},
                 {"distortion_percent", {{"upper", 2}}}};
  // The tone's name holds <, & and double quotes, which XML and HTML must escape, so a report that
  // writes it raw breaks the parsing or the name comparisons below. SweepStep's last two numbers
  // are the limits in dB.
  json steps =
      json::array({ToneStep("tone <&> \"1\"", 1, 1500, 80, limits),
                   SweepStep("left", 1, 80, 78.5, 81.5), SweepStep("right", 2, 80, 77, 83)});
  // The balance step refers to the two sweeps by name, so it stands after them, and renaming a
  // sweep means changing it here too.
  steps.push_back(
      {{"name", "balance"}, {"type", "balance"}, {"steps", {"left", "right"}}, {"limit_db", 1.5}});
  return Plan("mixed & <plan>", steps);
}

// Every run in these tests uses this environment, which is why each of them expects the exit code
// ExitUnitFails.
QProcessEnvironment FaultyUnit() {
  return Unit("ideal", 1,
              {{"QUORVA_SIM_RESONANCE", "1:3000:-3:0.7"}, {"QUORVA_SIM_PATH_GAIN", "2:-1"}});
}

// What two separate runs of one plan left behind. The text, JUnit XML and HTML come from the first
// run and the JSON from the second, so comparing them relies on both runs measuring the same
// values. Wall-clock times may differ between them and are checked only within one report.
struct Outputs {
  int textExit = -1;
  int jsonExit = -1;
  std::string text;
  json report;
  std::string junit;
  std::string html;
  std::string planFile;
  std::string planText;
};

// Writes the plan into the folder and runs it twice with the same identity and environment, once
// for the text, JUnit and HTML reports and once for JSON. The file names are fixed, so a second
// call with the same folder overwrites the earlier plan and reports.
Outputs RunBoth(const ScratchFolder& folder) {
  Outputs outputs;
  outputs.planFile = (folder.Path() / "plan.json").string();
  // The exact text written to disk is kept, because the JSON report's SHA-256 is checked against a
  // digest of it.
  outputs.planText = MixedPlan().dump(2);
  WriteText(outputs.planFile, outputs.planText);
  const QString plan = QString::fromStdString(outputs.planFile);
  const QString junit = QString::fromStdString((folder.Path() / "junit.xml").string());
  const QString html = QString::fromStdString((folder.Path() / "report.html").string());
  const QStringList identity = {"--serial", "SN-42",     "--operator",
                                "Ann & Bo", "--station", "Line <3>"};
  // The results are read back by position: index 0 is the run with the text output and the two
  // files, index 1 the JSON run. Swapping the entries means swapping the indices below.
  const std::vector<MeasureRun> runs = RunAll(
      {{QStringList{"run", plan, "--junit", junit, "--report", html} + identity, FaultyUnit()},
       {QStringList{"run", plan, "--format", "json"} + identity, FaultyUnit()}});
  outputs.textExit = runs[0].exitCode;
  outputs.jsonExit = runs[1].exitCode;
  outputs.text = runs[0].out;
  outputs.report = ParseJson(runs[1].out);
  outputs.junit = ReadFileText(folder.Path() / "junit.xml");
  outputs.html = ReadFileText(folder.Path() / "report.html");
  return outputs;
}

// Formats a JSON number as the text and JUnit reports are expected to print it: 78.5 becomes
// "78.50", and a null, such as a limit that is not set, becomes "-". A value that is neither null
// nor a number makes get throw.
std::string Fixed2(const json& value) {
  if (value.is_null()) return "-";
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(2);
  text << value.get<double>();
  return text.str();
}

// Splits on runs of whitespace, so column padding disappears, but a quoted name with spaces in it
// becomes several words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The text report's point rows, each as its words without the marks.
std::vector<std::vector<std::string>> TextRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> words = Words(line);
    // The marks go before the words are counted; otherwise a marked row would have more than ten
    // words and be dropped.
    std::erase(words, ">>>");
    std::erase(words, "<<<");
    // Ten words ending in a verdict make a point row. A heading such as Step 2 "left" (sweep):
    // FAIL also ends in a verdict but has only five words. A column added to the text table must
    // be counted here, or no row is found.
    if (words.size() == 10 && (words.back() == "PASS" || words.back() == "FAIL"))
      rows.push_back(words);
  }
  return rows;
}

// Takes the JSON report as the reference: its identity is checked against the run's inputs, then
// the text report and the JUnit XML are each compared with its steps and points in order.
TEST(Reports, JsonJunitAndTextAgreePointByPoint) {
  const ScratchFolder folder;
  const Outputs o = RunBoth(folder);
  EXPECT_EQ(o.textExit, ExitUnitFails);
  EXPECT_EQ(o.jsonExit, ExitUnitFails);
  const json& report = o.report;
  EXPECT_EQ(report.at("format"), "quorva-run-report");
  EXPECT_EQ(report.at("verdict"), "FAIL");
  const json& id = report.at("identity");
  EXPECT_EQ(id.at("serial"), "SN-42");
  EXPECT_EQ(id.at("operator"), "Ann & Bo");
  EXPECT_EQ(id.at("station"), "Line <3>");
  EXPECT_EQ(id.at("plan_file"), o.planFile);
  EXPECT_EQ(id.at("plan_name"), "mixed & <plan>");
  // The digest is computed from the text in memory, so it matches only if the file holds exactly
  // those bytes and the program hashes the file as it stands.
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(o.planText), QCryptographicHash::Sha256)
          .toHex();
  EXPECT_EQ(id.at("plan_sha256"), digest.toStdString());
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  EXPECT_TRUE(std::regex_match(id.at("start_utc").get<std::string>(), utc));
  EXPECT_TRUE(std::regex_match(id.at("end_utc").get<std::string>(), utc));
  // Both times have the fixed-width form checked above, from year down to second, so comparing
  // them as strings compares them in time. Equality is allowed because a run may start and end
  // within the same second.
  EXPECT_LE(id.at("start_utc").get<std::string>(), id.at("end_utc").get<std::string>());
  EXPECT_FALSE(id.at("software_version").get<std::string>().empty());
  EXPECT_FALSE(id.at("device_library_version").get<std::string>().empty());

  // Text: every point's row says what JSON says, in the same order.
  const std::vector<std::vector<std::string>> rows = TextRows(o.text);
  std::size_t row = 0;
  int failing = 0;
  // The index row runs on across the steps, because the text rows were collected as one flat list
  // without their headings.
  for (const json& step : report.at("steps")) {
    int stepFailing = 0;
    for (const json& point : step.at("points")) {
      // This has to be a fatal check: with too few text rows the next line would read past the end
      // of the vector.
      ASSERT_LT(row, rows.size());
      const std::vector<std::string>& r = rows[row++];
      EXPECT_EQ(r[0], point.at("quantity"));
      EXPECT_EQ(r[1], Fixed2(point.at("frequency_hz")));
      EXPECT_EQ(r[2], Fixed2(point.at("value")));
      EXPECT_EQ(r[3], Fixed2(point.at("lower")));
      EXPECT_EQ(r[4], Fixed2(point.at("upper")));
      EXPECT_EQ(r[5], Fixed2(point.at("margin")));
      EXPECT_EQ(r[6], std::to_string(point.at("count").get<int>()));
      EXPECT_EQ(r[9], point.at("verdict"));
      // The comparison counts as 1 or 0, so this adds up the step's failing points. The step's own
      // verdict must then be FAIL exactly when the sum is above zero.
      stepFailing += point.at("verdict") == "FAIL";
    }
    EXPECT_EQ(step.at("verdict"), stepFailing > 0 ? "FAIL" : "PASS");
    EXPECT_NE(o.text.find("Step " + std::to_string(step.at("index").get<int>()) + " \"" +
                          step.at("name").get<std::string>() + "\" (" +
                          step.at("kind").get<std::string>() +
                          "): " + step.at("verdict").get<std::string>()),
              std::string::npos);
    failing += stepFailing;
  }
  // The loop only shows that no row is missing; this shows that the text report has no extra rows
  // either.
  EXPECT_EQ(row, rows.size());
  // Without a failing point, the checks on the failing list below would have nothing to compare.
  EXPECT_GT(failing, 0);
  EXPECT_NE(o.text.find("VERDICT: FAIL (" + std::to_string(failing) + " points fail)"),
            std::string::npos);

  // Text: it opens with the failing points, worst first, each as JUnit names it.
  std::vector<std::pair<double, std::string>> worst;  // margin, and how the point starts
  // A failing point without a margin is ranked at -1e300, ahead of any real margin. Margins of
  // -0.5, null and -2 therefore come out as null, -2, -0.5.
  for (const json& step : report.at("steps"))
    for (const json& point : step.at("points"))
      if (point.at("verdict") == "FAIL")
        worst.emplace_back(point.at("margin").is_null() ? -1e300 : point.at("margin").get<double>(),
                           "  step " + std::to_string(step.at("index").get<int>()) + " \"" +
                               step.at("name").get<std::string>() +
                               "\": " + point.at("quantity").get<std::string>() + " at " +
                               Fixed2(point.at("frequency_hz")) +
                               " Hz: " + Fixed2(point.at("value")));
  // The sort is stable, so points with equal margins stay in step and point order, and the text
  // report has to break ties the same way.
  std::stable_sort(worst.begin(), worst.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Reading restarts at the top of the text, so the FAILING line must be the very first one and
  // the points must follow it without a gap.
  std::istringstream lines(o.text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "FAILING: " + std::to_string(failing) + " points fail, worst first");
  for (const auto& [margin, start] : worst) {
    std::getline(lines, line);
    // Only the start of the line is compared, up to the measured value; the rest of the line is
    // left open.
    EXPECT_TRUE(line.starts_with(start)) << line << "\n  expected: " << start;
  }

  // JUnit: strictly well-formed; one test case per step, one failure per failing step whose
  // text names each failing point's value as the text shows it.
  xmlDocPtr doc = xmlReadMemory(o.junit.data(), static_cast<int>(o.junit.size()), "junit.xml",
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // The parser is not asked to recover from errors, so a document that is not well-formed gives
  // null here.
  ASSERT_NE(doc, nullptr) << o.junit;
  const XmlQuery junit(doc);
  const std::vector<xmlNodePtr> cases = junit.Nodes("/testsuites/testsuite/testcase");
  ASSERT_EQ(cases.size(), report.at("steps").size());
  for (std::size_t s = 0; s < cases.size(); ++s) {
    const json& step = report.at("steps").at(s);
    EXPECT_EQ(XmlQuery::Attribute(cases[s], "name"), step.at("name"));
    std::vector<std::string> expected;
    for (const json& point : step.at("points"))
      if (point.at("verdict") == "FAIL")
        expected.push_back(point.at("quantity").get<std::string>() + " at " +
                           Fixed2(point.at("frequency_hz")) + " Hz: " + Fixed2(point.at("value")));
    // XPath counts positions from 1, so the case at s = 0 is testcase[1].
    const std::vector<xmlNodePtr> failures =
        junit.Nodes("/testsuites/testsuite/testcase[" + std::to_string(s + 1) + "]/failure");
    // All failing points of a step share one failure element, and a passing step has none. The
    // check is fatal because failures[0] is read below.
    ASSERT_EQ(failures.size(), expected.empty() ? 0u : 1u) << step.at("name");
    if (expected.empty()) continue;
    std::istringstream text(XmlQuery::Content(failures[0]));
    std::vector<std::string> named;
    // The failure's text holds one line per failing point, with no blank or heading lines, since
    // the count must equal the number of expected points.
    for (std::string l; std::getline(text, l);) named.push_back(l);
    ASSERT_EQ(named.size(), expected.size()) << XmlQuery::Content(failures[0]);
    for (std::size_t f = 0; f < named.size(); ++f)
      EXPECT_TRUE(named[f].starts_with(expected[f])) << named[f];
    // The message attribute names the step's first failing point in measuring order, which need
    // not be the worst one.
    EXPECT_NE(XmlQuery::Attribute(failures[0], "message").find(expected[0]), std::string::npos);
  }
  const std::vector<xmlNodePtr> suite = junit.Nodes("/testsuites/testsuite");
  ASSERT_EQ(suite.size(), 1u);
  // The suite's failures attribute counts failing steps, not failing points as the text report's
  // verdict line does.
  EXPECT_EQ(XmlQuery::Attribute(suite[0], "failures"),
            std::to_string(std::count_if(report.at("steps").begin(), report.at("steps").end(),
                                         [](const json& s) { return s.at("verdict") == "FAIL"; })));
  // The parser has already decoded the entities, so the plain "Ann & Bo" matches only if the file
  // wrote the ampersand escaped.
  EXPECT_EQ(junit.Nodes("//property[@name='operator' and @value='Ann & Bo']").size(), 1u);
}

// Validation against the JUnit schema kept beside the tests: the errors it finds, none for a
// valid document.
std::vector<std::string> SchemaErrors(const std::string& xml) {
  std::vector<std::string> errors;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QUORVA_JUNIT_SCHEMA);
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  // The parser context is not needed once the schema is built. Freeing it before the null check
  // releases it on both paths.
  xmlSchemaFreeParserCtxt(parser);
  // A schema that cannot be read is returned as an error; an empty list would make every document
  // look valid.
  if (schema == nullptr)
    return {"the schema " + std::string(QUORVA_JUNIT_SCHEMA) + " does not read"};
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "junit.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    errors.push_back("not well-formed");
  } else {
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(schema);
    // libxml takes a plain C callback, so the lambda captures nothing and gets the vector through
    // the void pointer. The auto* parameter lets it convert to the callback type whether libxml
    // declares the error const or not. Each message is copied into a string.
    xmlSchemaSetValidStructuredErrors(
        validation,
        [](void* into, auto* error) {
          static_cast<std::vector<std::string>*>(into)->push_back(error->message);
        },
        &errors);
    // Zero means valid; any other result is a validation error or an internal failure. The
    // fallback entry covers a failure that reached no callback, so that it is not taken for
    // success.
    if (xmlSchemaValidateDoc(validation, doc) != 0 && errors.empty()) errors.push_back("invalid");
    // The validation context refers to the schema, so it is freed first and the schema last.
    xmlSchemaFreeValidCtxt(validation);
    xmlFreeDoc(doc);
  }
  xmlSchemaFree(schema);
  return errors;
}

// The whole text must match: digits, a point and exactly three decimals. "0.250" passes, while
// "1", "1.5" and "1e-3" do not.
bool IsSeconds(const std::string& text) {
  return std::regex_match(text, std::regex(R"(\d+\.\d{3})"));
}

// A run that --stop-on-fail ends at the failing sweep: every report says which steps it did not
// measure, and the JUnit XML is valid against the published schema, as a whole run's is.
TEST(Reports, JunitIsValidAgainstThePublishedSchemaWithTimesAndTheStepsNotRun) {
  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan, MixedPlan().dump(2));
  const QString junit = QString::fromStdString((folder.Path() / "junit.xml").string());
  const QString html = QString::fromStdString((folder.Path() / "report.html").string());
  const std::vector<MeasureRun> runs =
      RunAll({{{"run", QString::fromStdString(plan), "--serial", "S1", "--stop-on-fail", "--junit",
                junit, "--report", html},
               FaultyUnit()}});
  ASSERT_EQ(runs[0].exitCode, ExitUnitFails) << runs[0].err;
  // Both files are read now because the RunBoth call below writes to the same names in this folder
  // and replaces them.
  const std::string stopped = ReadFileText(junit.toStdString());
  const std::string page = ReadFileText(html.toStdString());
  // Comparing with an empty list, instead of asking whether the result is empty, makes a failing
  // test print the schema's messages.
  EXPECT_EQ(SchemaErrors(stopped), std::vector<std::string>{}) << stopped;
  EXPECT_EQ(SchemaErrors(RunBoth(folder).junit), std::vector<std::string>{});
  // The check fails what the schema refuses: a test case without its time.
  const std::string untimed = std::regex_replace(stopped, std::regex(R"( time="[0-9.]+")"), "",
                                                 std::regex_constants::format_first_only);
  // A SchemaErrors that reported nothing for any input would pass the two checks above; this one
  // would catch it.
  EXPECT_NE(SchemaErrors(untimed), std::vector<std::string>{});

  xmlDocPtr doc = xmlReadMemory(stopped.data(), static_cast<int>(stopped.size()), "junit.xml",
                                nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  const XmlQuery xml(doc);
  const std::vector<xmlNodePtr> suite = xml.Nodes("/testsuites/testsuite");
  ASSERT_EQ(suite.size(), 1u);
  EXPECT_TRUE(IsSeconds(XmlQuery::Attribute(suite[0], "time")));
  // The steps that were not run still count as tests: one passes, one fails and two are skipped,
  // which makes four.
  EXPECT_EQ(XmlQuery::Attribute(suite[0], "tests"), "4");
  EXPECT_EQ(XmlQuery::Attribute(suite[0], "failures"), "1");
  EXPECT_EQ(XmlQuery::Attribute(suite[0], "skipped"), "2");
  const std::vector<xmlNodePtr> cases = xml.Nodes("//testcase");
  ASSERT_EQ(cases.size(), 4u);
  for (xmlNodePtr c : cases) EXPECT_TRUE(IsSeconds(XmlQuery::Attribute(c, "time")));
  // The second case is the sweep "left", the step that fails and ends the run.
  EXPECT_GT(std::stod(XmlQuery::Attribute(cases[1], "time")), 0.0) << "a sweep takes time";
  EXPECT_EQ(xml.Nodes("//testcase[skipped]/@name").size(), 2u);
  EXPECT_EQ(xml.Nodes("//testcase[@name='right' and skipped]").size(), 1u);
  EXPECT_EQ(xml.Nodes("//testcase[@name='balance' and skipped]").size(), 1u);
  EXPECT_EQ(xml.Nodes("//testcase[@name='left']/failure").size(), 1u);

  // The block is searched for as one string, so its line breaks, its indentation and the order of
  // the steps all have to match.
  const std::string notRun =
      "NOT RUN: --stop-on-fail ended the run at step 2\n"
      "  step 3 \"right\" (sweep)\n  step 4 \"balance\" (balance)\n";
  EXPECT_NE(runs[0].out.find(notRun), std::string::npos) << runs[0].out;
  EXPECT_LT(runs[0].out.find(notRun), runs[0].out.find("Production test"));
  // This searches the raw page, not a parsed one, so the curly quotes must appear as these numeric
  // character references.
  EXPECT_NE(page.find("<li>Step 3 &#8220;right&#8221; (sweep)</li>"), std::string::npos);
}

// The plot's documented geometry (docs/test-plans.md): 640 x 320, the plot area from x 60 to 620
// and y 20 to 280, frequencies on a logarithmic axis from 200 to 12500 Hz, levels from the lowest
// to the highest mean or limit, 3 dB beyond them, out to multiples of 5 dB.
struct Plot {
  double lowDb;
  double highDb;
  // Equal frequency ratios take equal widths. 200 Hz lands at 60 and 12500 Hz at 620, while about
  // 1581 Hz, the geometric middle, lands at 340.
  double X(double f) const { return 60 + 560 * std::log(f / 200) / std::log(12500.0 / 200); }
  // SVG's y grows downwards, so the highest level is at 20 and the lowest at 280. With an axis
  // from 75 to 85 dB, 80 dB lands at 150.
  double Y(double db) const { return 280 - 260 * (db - lowDb) / (highDb - lowDb); }
};

// Works out the level axis from the step's own points. If the sweep "left", with limits 78.5 and
// 81.5, had all its values between them, the axis would run from floor(75.5 / 5) * 5 = 75 to
// ceil(84.5 / 5) * 5 = 85. The 3 dB on each side also keep the range above zero when all levels
// are equal, so Y does not divide by zero.
Plot PlotOf(const json& step) {
  double low = 1e300;
  double high = -1e300;
  for (const json& point : step.at("points"))
    for (const char* key : {"value", "lower", "upper"})
      if (!point.at(key).is_null()) {
        low = std::min(low, point.at(key).get<double>());
        high = std::max(high, point.at(key).get<double>());
      }
  return {std::floor((low - 3) / 5) * 5, std::ceil((high + 3) / 5) * 5};
}

// Compares the page as the browser parsed it with the JSON report: the verdict, each sweep's
// circles, the point tables and the list of failing points. It then takes a screenshot and checks
// its size.
TEST(Reports, TheHtmlPageRenderedInChromiumShowsTheVerdictAndEverySweepPoint) {
  const ScratchFolder folder;
  const Outputs o = RunBoth(folder);
  // With no script in the page, the elements found in the dumped DOM come from the report's own
  // markup.
  EXPECT_EQ(o.html.find("<script"), std::string::npos);
  EXPECT_EQ(o.html.find("http:"), o.html.find("http://www.w3.org/2000/svg"))
      << "nothing but the SVG namespace names a place elsewhere";
  const QString url = "file://" + QString::fromStdString((folder.Path() / "report.html").string());
  const MeasureRun dom = Chromium(folder, {"--dump-dom", url});
  ASSERT_EQ(dom.exitCode, 0) << dom.err;
  // The dump is HTML, which need not be well-formed XML, so it goes through libxml's HTML parser.
  // That parser also leaves the svg elements without a namespace, so the plain path //svg finds
  // them.
  htmlDocPtr doc =
      htmlReadMemory(dom.out.data(), static_cast<int>(dom.out.size()), "dom.html", "UTF-8",
                     HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr);
  const XmlQuery page(doc);
  const std::vector<xmlNodePtr> verdict = page.Nodes("//*[@id='verdict']");
  ASSERT_EQ(verdict.size(), 1u);
  EXPECT_EQ(XmlQuery::Content(verdict[0]), o.report.at("verdict"));
  EXPECT_EQ(page.Nodes("//h1[contains(., 'mixed & <plan>') and contains(., 'SN-42')]").size(), 1u);

  const std::vector<xmlNodePtr> plots = page.Nodes("//svg");
  std::vector<const json*> sweeps;
  // The pointers refer into o.report, which is constant and outlives them. Plots and sweeps are
  // paired by their order, so the page must draw one svg per sweep and no other.
  for (const json& step : o.report.at("steps"))
    if (step.at("kind") == "sweep") sweeps.push_back(&step);
  ASSERT_EQ(plots.size(), sweeps.size());
  for (std::size_t s = 0; s < sweeps.size(); ++s) {
    const json& step = *sweeps[s];
    const Plot plot = PlotOf(step);
    // The parentheses matter: (//svg)[2] is the second plot of the whole page, while //svg[2]
    // would be an svg that is the second one within its own parent.
    const std::vector<xmlNodePtr> circles =
        page.Nodes("(//svg)[" + std::to_string(s + 1) + "]//circle");
    ASSERT_EQ(circles.size(), step.at("points").size());
    for (std::size_t i = 0; i < circles.size(); ++i) {
      const json& point = step.at("points").at(i);
      SCOPED_TRACE(step.at("name").get<std::string>() + " " + Fixed2(point.at("frequency_hz")));
      // The tolerance is a millionth of a pixel, so coordinates rounded to a few decimals in the
      // page would fail.
      EXPECT_NEAR(std::stod(XmlQuery::Attribute(circles[i], "cx")),
                  plot.X(point.at("frequency_hz").get<double>()), 1e-6);
      EXPECT_NEAR(std::stod(XmlQuery::Attribute(circles[i], "cy")),
                  plot.Y(point.at("value").get<double>()), 1e-6);
      EXPECT_EQ(XmlQuery::Attribute(circles[i], "class"),
                point.at("verdict") == "FAIL" ? "point fail" : "point pass");
    }
  }
  // Every failing point's row in the page's tables is marked as failing.
  int failing = 0;
  for (const json& step : o.report.at("steps"))
    for (const json& point : step.at("points")) failing += point.at("verdict") == "FAIL";
  // The rows in the failing section are counted separately below, so that section's table must not
  // have the class points, or its rows would be counted twice here.
  EXPECT_EQ(static_cast<int>(page.Nodes("//table[@class='points']//tr[@class='fail']").size()),
            failing);

  // Right under the verdict, before the identity: the failing points, worst first.
  const std::vector<xmlNodePtr> worst = page.Nodes("//section[@id='failing']//tr[@class='fail']");
  EXPECT_EQ(static_cast<int>(worst.size()), failing);
  // The following axis takes only what comes after an element has ended, so this finds the
  // identity table only in the order verdict, failing section, identity.
  EXPECT_EQ(page.Nodes("//p[@id='verdict']/following::section[@id='failing']"
                       "/following::table[@class='identity']")
                .size(),
            1u);
  std::vector<double> margins;
  for (std::size_t row = 1; row <= worst.size(); ++row) {
    const std::vector<xmlNodePtr> cells =
        page.Nodes("(//section[@id='failing']//tr[@class='fail'])[" + std::to_string(row) + "]/td");
    // The margin is the last of seven cells. A column added to this table moves it and must be
    // allowed for here and in the index below.
    ASSERT_EQ(cells.size(), 7u);
    const std::string margin = XmlQuery::Content(cells[6]);
    // A dash stands for a missing margin and gets the same -1e300 as in the text comparison, so
    // such points must come first.
    margins.push_back(margin == "-" ? -1e300 : std::stod(margin));
  }
  EXPECT_TRUE(std::is_sorted(margins.begin(), margins.end()));

  // A picture of it, to look at; the size asked for is the size taken.
  const std::string shot = (folder.Path() / "report.png").string();
  const MeasureRun screenshot = Chromium(
      folder, {"--screenshot=" + QString::fromStdString(shot), "--window-size=900,1600", url});
  ASSERT_EQ(screenshot.exitCode, 0) << screenshot.err;
  const QImage image(QString::fromStdString(shot));
  EXPECT_EQ(image.width(), 900);
  EXPECT_EQ(image.height(), 1600);
  // The picture is kept only when this environment variable names a path to copy it to.
  if (const char* keep = std::getenv("QUORVA_KEEP_REPORT_SCREENSHOT")) {
    // QFile::copy refuses to overwrite, so a picture left from an earlier run has to be removed
    // first.
    QFile::remove(keep);
    QFile::copy(QString::fromStdString(shot), keep);
  }
}

// A serial far wider than the page wraps within it: nothing of the page runs off its right edge,
// which stays as blank as the page's margin.
TEST(Reports, ALongSerialWrapsWithinTheHtmlPage) {
  const ScratchFolder folder;
  const std::string plan = (folder.Path() / "plan.json").string();
  WriteText(plan, MixedPlan().dump(2));
  const std::string report = (folder.Path() / "report.html").string();
  // 400 letters without a space offer no ordinary place to break the line, so the page has to
  // allow breaks inside a word.
  const QString serial(400, 'W');
  const std::vector<MeasureRun> runs =
      RunAll({{{"run", QString::fromStdString(plan), "--serial", serial, "--report",
                QString::fromStdString(report)},
               FaultyUnit()}});
  ASSERT_EQ(runs[0].exitCode, ExitUnitFails) << runs[0].err;
  constexpr int Width = 1000;
  constexpr int Height = 900;
  constexpr int EdgeColumns = 12;  // within the page's 24-pixel margin
  const std::string shot = (folder.Path() / "serial.png").string();
  // The scrollbars are hidden because one drawn at the right edge would cover the columns examined
  // below.
  const MeasureRun screenshot =
      Chromium(folder, {"--screenshot=" + QString::fromStdString(shot), "--hide-scrollbars",
                        "--window-size=" + QString::number(Width) + "," + QString::number(Height),
                        "file://" + QString::fromStdString(report)});
  ASSERT_EQ(screenshot.exitCode, 0) << screenshot.err;
  const QImage image(QString::fromStdString(shot));
  // An image that failed to load has width 0, so this stops the test before any pixel is counted.
  ASSERT_EQ(image.width(), Width);
  int inked = 0;
  // Looks at columns 988 to 999 of every row in the picture and counts pixels darker than middle
  // grey, so a light background tint does not count as ink. Only the part of the page within the
  // window's height is covered.
  for (int y = 0; y < image.height(); ++y)
    for (int x = Width - EdgeColumns; x < Width; ++x) inked += qGray(image.pixel(x, y)) < 128;
  EXPECT_EQ(inked, 0) << "the page runs off its right edge";
}

}  // namespace
