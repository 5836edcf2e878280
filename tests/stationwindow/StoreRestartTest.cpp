// The PostgreSQL server restarted while a unit settles in QuorvaStation's window: the unit ends
// as a station error, never a FAIL, the store keeps the run incomplete with the step finished
// before, and the next unit scanned is tested on the server back up. These tests restart the
// shared server, so ctest runs them alone.
#include <gtest/gtest.h>

#include <QThread>
#include <cstdlib>

#include "analysis/Sweep.h"
#include "stationwindow/PanelColours.h"
#include "tests/stationwindow/StationWindowFixture.h"
#include "tests/store/StoreEngines.h"

namespace {

using namespace stationtests;

// The sweep settles this long at each of its points: its settles, some three seconds in all, hold
// the restart.
constexpr int PointSettleMs = 300;
constexpr int SweepSettlesMs = PointSettleMs * analysis::SweepSteps;
constexpr std::uint32_t BannerColour = 0xB71C1C;

int CountColour(const programs::Picture& picture, std::uint32_t colour) {
  int count = 0;
  for (const std::uint32_t pixel : picture.pixels) count += pixel == colour;
  return count;
}

class StationStoreRestartTest : public StationWindowTest {
 protected:
  void SetUp() override {
    const char* restart = std::getenv("QUORVA_TEST_POSTGRES_RESTART");
    if (!PostgresStationUri() || restart == nullptr)
      GTEST_SKIP() << "no PostgreSQL server: run the tests through scripts/with-postgres.sh";
    StationWindowTest::SetUp();
    restart_ = restart;
    fresh_ = std::make_unique<FreshStore>(TestEngine::Postgres);
    storeLocation_ = fresh_->Location();
  }
  void RestartServer() const { ASSERT_EQ(std::system(restart_.c_str()), 0); }

  // The steps the store holds of its only run, once it holds `steps` of them, or after VerdictMs.
  std::size_t WaitForSteps(std::size_t steps) {
    std::size_t held = 0;
    for (int waited = 0; waited < VerdictMs; waited += programs::PollMs) {
      const std::vector<store::RunSummary> runs = StoredRuns();
      if (runs.size() == 1) held = OpenStore()->FindRun(runs[0].id)->result.steps.size();
      if (held >= steps) return held;
      QThread::msleep(programs::PollMs);
    }
    return held;
  }

  std::string restart_;
  std::unique_ptr<FreshStore> fresh_;
};

TEST_F(StationStoreRestartTest, AServerRestartedDuringASettleIsAStationErrorAndTheNextUnitRuns) {
  WritePlan({.sweepSettleMs = PointSettleMs});
  StartStation({"--store", QString::fromStdString(storeLocation_)});
  Scan("QV2-0901");
  // The tone's step kept: the sweep settles.
  ASSERT_EQ(WaitForSteps(1), 1U);
  RestartServer();

  const std::optional<programs::Picture> shown =
      WaitForPanel(stationwindow::StationErrorColour, VerdictMs);
  ASSERT_TRUE(shown) << "no station error";
  // Nothing in red: neither a FAIL nor a failed step (the tone's step shows it passed, in green).
  EXPECT_EQ(CountColour(*shown, stationwindow::FailColour), 0);
  EXPECT_TRUE(ToneOffThenClosed(TraceLines()));
  std::vector<store::RunSummary> runs = StoredRuns();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].identity.serial, "QV2-0901");
  EXPECT_EQ(runs[0].outcome, store::RunOutcome::Incomplete);
  const std::optional<store::StoredRun> kept = OpenStore()->FindRun(runs[0].id);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->result.steps.size(), 1U);
  EXPECT_EQ(kept->result.steps[0].name, "left 1 kHz");

  // The window's own connection was lost with the server: the banner tells the store's failure
  // beside the error, and the next scan tries the store again.
  bool banner = false;
  for (int waited = 0; !banner && waited < VerdictMs; waited += programs::PollMs) {
    const std::optional<programs::Picture> now = driver_->Capture(main_);
    banner = now && CountColour(*now, BannerColour) > 0;
    if (!banner) QThread::msleep(programs::PollMs);
  }
  EXPECT_TRUE(banner) << "no banner";

  // The server is back: the next unit scanned is tested and kept, and no banner stays.
  Scan("QV2-0902");
  ASSERT_TRUE(WaitForPanel(stationwindow::PassColour, VerdictMs + SweepSettlesMs)) << "no PASS";
  runs = StoredRuns();
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(runs[1].identity.serial, "QV2-0902");
  EXPECT_EQ(runs[1].outcome, store::RunOutcome::Pass);
  EXPECT_EQ(runs[1].stepCount, 2);
  const std::optional<programs::Picture> after = driver_->Capture(main_);
  ASSERT_TRUE(after);
  EXPECT_EQ(CountColour(*after, BannerColour), 0) << "Start still shown blocked";
}

}  // namespace
