// The units' pages, walked as a reader follows their links, against the units worked out from the
// store's rows: every unit once, in the order of serials, none of a page beyond the page's size,
// each with its attempts; and a serial searched for, on both engines.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "lineview/PageRoutes.h"
#include "lineview/Pages.h"
#include "tests/lineview/LineStore.h"
#include "tests/store/StoreEngines.h"

namespace {

struct Listed {
  std::vector<std::pair<std::string, int>> units;  // serial, attempts, as listed
  lineview::QueryParameters next;                  // empty: no next page
};

// The units of a page and the query of its "next units" link.
Listed Read(const std::string& page) {
  Listed listed;
  const std::regex row(
      R"re(<tr><td class="name"><a href="[^"]*">([^<]*)</a></td><td>([0-9]+)</td>)re");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator();
       ++it)
    listed.units.emplace_back((*it)[1], std::stoi((*it)[2]));
  std::smatch next;
  if (std::regex_search(
          page, next,
          std::regex(
              R"re(<a href="/units\?after=([A-Z0-9]*)&amp;page=([0-9]+)">next units</a>)re")))
    listed.next = {{"after", next[1]}, {"page", next[2]}};
  return listed;
}

using Units = std::vector<std::pair<std::string, int>>;

class UnitsPages : public StoreEngineTest {};

TEST_P(UnitsPages, EveryUnitOnceInTheOrderOfSerialsAPageAtATime) {
  const FreshStore& fresh = Fresh();
  const auto store = fresh.Open();
  // 230 units, every seventh tested twice: three pages, the last short.
  constexpr int UnitCount = 230;
  std::vector<line::Attempt> attempts;
  for (int i = 0; i < UnitCount; ++i) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "U%04d", (i * 37) % UnitCount);  // not written in order
    const std::string start = "2026-12-20T10:" + std::string(i / 60 < 10 ? "0" : "") +
                              std::to_string(i / 60) + ":" + (i % 60 < 10 ? "0" : "") +
                              std::to_string(i % 60) + "Z";
    attempts.push_back({serial, "S1", start, i % 7 == 0 ? 90.0 : 80.0});
    if (i % 7 == 0) attempts.push_back({serial, "S2", "2026-12-21" + start.substr(10)});
  }
  line::WriteLine(*store, attempts);
  std::map<std::string, int> expected;
  for (const store::SqlRow& row : fresh.OwnerConnection()->Query("SELECT serial FROM run"))
    ++expected[std::get<std::string>(row.at(0))];

  Units walked;
  lineview::QueryParameters query;
  int pages = 0;
  do {
    const lineview::PageReply reply = lineview::ReplyTo(*store, "/units", query);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Listed listed = Read(reply.body);
    EXPECT_LE(listed.units.size(), lineview::UnitsPerPage);
    EXPECT_FALSE(listed.units.empty());
    walked.insert(walked.end(), listed.units.begin(), listed.units.end());
    query = listed.next;
    ++pages;
  } while (!query.empty() && pages <= UnitCount);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(walked, Units(expected.begin(), expected.end()));

  // From a serial searched for, whether the store holds it or not.
  for (const std::string searched : {"U0100", "U0150A", "U9"}) {
    SCOPED_TRACE(searched);
    const Listed from = Read(lineview::ReplyTo(*store, "/units", {{"serial", searched}}).body);
    const Units onward(expected.lower_bound(searched), expected.end());
    const std::size_t shown = std::min(onward.size(), lineview::UnitsPerPage);
    EXPECT_EQ(from.units,
              Units(onward.begin(), onward.begin() + static_cast<std::ptrdiff_t>(shown)));
    EXPECT_EQ(from.next.empty(), onward.size() <= lineview::UnitsPerPage);
  }
  EXPECT_EQ(lineview::ReplyTo(*store, "/units", {{"serial", "U1"}, {"after", "U2"}}).status, 400);
  EXPECT_EQ(lineview::ReplyTo(*store, "/units", {{"page", "0"}}).status, 400);
}

INSTANTIATE_TEST_SUITE_P(Engines, UnitsPages,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
