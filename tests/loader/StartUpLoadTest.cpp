// The loader's decision at start, from its arguments alone: which file it loads and whether it
// ends after the load. The path goes on byte for byte, whatever its bytes.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "loader/CommandLine.h"

namespace {

// Files "exist" here when their names start with '/'.
bool Exists(const std::string& path) { return !path.empty() && path[0] == '/'; }

// An empty load means that nothing is loaded. PrintTo is found by the test library when a case
// fails, so the failure shows the case's name and not its raw bytes.
struct StartUpCase {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<StartUpLoad> load;
  friend void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }
};

// The escape ends at the slash, which is no hex digit, so the byte E9 stands alone; a lone E9
// before a slash is not valid UTF-8.
const std::string NotUtf8 = "/caf\xe9/Program.OUT";
const std::string WithNewline = "/two\nlines.OUT";
// 1 + 300 + 4 = 305 bytes.
const std::string Long = "/" + std::string(300, 'a') + ".OUT";

// The strings above must stay above this table: within one source file globals are initialised in
// order, and the table copies them.
const StartUpCase StartUpCases[] = {
    {"NoArguments", {}, std::nullopt},
    {"AFile", {"/Program.OUT"}, StartUpLoad{"/Program.OUT", false}},
    {"AFileAndClose", {"/Program.OUT", "[CLOSE]"}, StartUpLoad{"/Program.OUT", true}},
    {"CloseInSmallLetters", {"/Program.OUT", "[close]"}, StartUpLoad{"/Program.OUT", false}},
    {"CloseWithABlank", {"/Program.OUT", "[CLOSE] "}, StartUpLoad{"/Program.OUT", false}},
    {"CloseAndAThirdArgument",
     {"/Program.OUT", "[CLOSE]", "more"},
     StartUpLoad{"/Program.OUT", false}},
    {"CloseFirst", {"[CLOSE]", "/Program.OUT"}, std::nullopt},
    {"NoSuchFileAndClose", {"Missing.OUT", "[CLOSE]"}, std::nullopt},
    {"NotUtf8", {NotUtf8, "[CLOSE]"}, StartUpLoad{NotUtf8, true}},
    {"WithANewline", {WithNewline}, StartUpLoad{WithNewline, false}},
    {"LongerThan255Bytes", {Long, "[CLOSE]"}, StartUpLoad{Long, true}},
};

class StartUp : public testing::TestWithParam<StartUpCase> {};

TEST_P(StartUp, LoadsAndEndsAsTheArgumentsSay) {
  const std::optional<StartUpLoad> load = StartUpLoadOf(GetParam().arguments, Exists);
  // Both sides must agree before either is read; past this line a present load means that the
  // expected one is present too.
  ASSERT_EQ(load.has_value(), GetParam().load.has_value());
  if (!load) return;
  EXPECT_EQ(load->path, GetParam().load->path);
  EXPECT_EQ(load->endAfterLoad, GetParam().load->endAfterLoad);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUp, testing::ValuesIn(StartUpCases),
                         [](const testing::TestParamInfo<StartUpCase>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The callback says yes to any path, so a question about the second argument would show up in the
// list.
TEST(StartUp, AsksWhetherOnlyTheFirstArgumentExists) {
  std::vector<std::string> asked;
  StartUpLoadOf({"/first", "/second"}, [&](const std::string& path) {
    asked.push_back(path);
    return true;
  });
  EXPECT_EQ(asked, std::vector<std::string>{"/first"});
}

}  // namespace
