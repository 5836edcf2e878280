// `results dashboard`: every page as a file, each link between them relative and to a file it
// wrote, the same pages as the server's but for their links, and the folder's rules: made when
// missing, refused when it holds what no dashboard writes, the store never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>

#include "lineview/Dashboard.h"
#include "tests/lineview/FileBytes.h"
#include "tests/lineview/LineStore.h"
#include "tests/store/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class Dashboard : public testing::Test {
 protected:
  void SetUp() override {
    store_ = (folder_.Root() / "line.sqlite").string();
    line::WriteLine(*store::ResultsStore::Open(store_, store::StoreAccess::Write),
                    line::TypicalLine());
  }
  // The command as a person runs it: its exit code and what it printed.
  std::pair<int, std::string> Write(const fs::path& output) {
    ChildProcess process(HelperProgram("quorva-measure"),
                         {"results", "dashboard", "--store", store_, "--output", output.string()},
                         ChildProcess::Errors::Output);
    std::string printed = process.ReadAll();
    return {process.Wait(), printed};
  }
  TempFolder folder_{"lineview_dashboard"};
  std::string store_;
};

TEST_F(Dashboard, EveryLinkIsRelativeAndNamesAFileItWrote) {
  const fs::path output = folder_.Root() / "dashboard";
  const auto [code, printed] = Write(output);
  ASSERT_EQ(code, 0) << printed;
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(output))
    files.insert(entry.path().filename().string());
  const std::vector<line::Attempt> attempts = line::TypicalLine();
  std::set<std::string> serials;
  for (const line::Attempt& a : attempts) serials.insert(a.serial);
  // The overview, the units, the checks, the style, the mark; a page per unit, per point (two)
  // and per run.
  EXPECT_EQ(files.size(), 5 + serials.size() + 2 + attempts.size());
  const std::regex href(R"(href="([^"]*)\")");
  std::size_t links = 0;
  for (const std::string& name : files) {
    if (!name.ends_with(".html")) continue;
    const std::string page = FileBytes(output / name);
    EXPECT_EQ(page.find("<script"), std::string::npos) << name;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      if (target.starts_with("#")) continue;
      ++links;
      EXPECT_EQ(target.find('/'), std::string::npos) << name << " links to " << target;
      EXPECT_EQ(target.find(':'), std::string::npos) << name << " links to " << target;
      EXPECT_EQ(files.count(target), 1u) << name << " links to " << target;
    }
  }
  EXPECT_GT(links, serials.size() * 2);
  // Written again over itself: the same files.
  EXPECT_EQ(Write(output).first, 0);
  std::set<std::string> again;
  for (const auto& entry : fs::directory_iterator(output))
    again.insert(entry.path().filename().string());
  EXPECT_EQ(again, files);
}

TEST_F(Dashboard, WritesTheUnitsListAHundredAFileEachLinkingToTheNext) {
  // A store of its own with 230 units: three files of units, the last short.
  const std::string many = (folder_.Root() / "many.sqlite").string();
  std::vector<line::Attempt> attempts;
  for (int i = 0; i < 230; ++i)
    attempts.push_back({"M" + std::to_string(1000 + i), "A",
                        "2026-12-20T" + std::to_string(10 + i / 60) + ":" +
                            (i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ":00Z"});
  line::WriteLine(*store::ResultsStore::Open(many, store::StoreAccess::Write), attempts);
  const fs::path output = folder_.Root() / "many";
  ChildProcess process(HelperProgram("quorva-measure"),
                       {"results", "dashboard", "--store", many, "--output", output.string()},
                       ChildProcess::Errors::Output);
  const std::string printed = process.ReadAll();
  ASSERT_EQ(process.Wait(), 0) << printed;
  const std::regex unit(R"re(<a href="unit-[0-9]+\.html">([^<]*)</a>)re");
  const std::regex next(R"re(<a href="([^"]*)">next units</a>)re");
  std::vector<std::string> listed;
  std::vector<std::string> files;
  for (std::string file = "units.html"; !file.empty() && files.size() < 10;) {
    files.push_back(file);
    const std::string page = FileBytes(output / file);
    std::size_t onPage = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), unit);
         it != std::sregex_iterator(); ++it, ++onPage)
      listed.push_back((*it)[1]);
    EXPECT_LE(onPage, 100u) << file;
    std::smatch link;
    file = std::regex_search(page, link, next) ? link[1].str() : std::string();
  }
  EXPECT_EQ(files, (std::vector<std::string>{"units.html", "units-2.html", "units-3.html"}));
  std::vector<std::string> serials;
  for (const line::Attempt& a : attempts) serials.push_back(a.serial);
  EXPECT_EQ(listed, serials) << "each unit once, by serial";
}

TEST_F(Dashboard, RefusesAFolderThatHoldsAnythingElseAndNeverReplacesTheStore) {
  const std::string storeBytes = FileBytes(store_);
  // The store's own folder: it holds the store, which no dashboard writes.
  EXPECT_EQ(Write(folder_.Root()).first, 1);
  // A file, not a folder.
  EXPECT_EQ(Write(store_).first, 1);
  // A dashboard's folder with the store under a page's name in it.
  const fs::path output = folder_.Root() / "dashboard";
  ASSERT_EQ(Write(output).first, 0);
  const fs::path disguised = output / "units.html";
  fs::remove(disguised);
  fs::copy_file(store_, disguised);
  ChildProcess process(
      HelperProgram("quorva-measure"),
      {"results", "dashboard", "--store", disguised.string(), "--output", output.string()},
      ChildProcess::Errors::Output);
  const std::string printed = process.ReadAll();
  EXPECT_EQ(process.Wait(), 1) << printed;
  EXPECT_NE(printed.find("units.html"), std::string::npos) << printed;
  EXPECT_EQ(FileBytes(disguised), storeBytes) << "the store is kept";
  // A FIFO under a page's name is refused, never waited on.
  const fs::path fifoFolder = folder_.Root() / "fifo";
  ASSERT_EQ(Write(fifoFolder).first, 0);
  fs::remove(fifoFolder / "index.html");
  ASSERT_EQ(mkfifo((fifoFolder / "index.html").c_str(), 0600), 0);
  EXPECT_EQ(Write(fifoFolder).first, 1);
  EXPECT_EQ(FileBytes(store_), storeBytes);
}

}  // namespace
