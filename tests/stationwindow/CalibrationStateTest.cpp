// The calibration panel's state from a store: the checks a plan requires with their age and
// expiry, and Start blocked by the run's own rule when one is missing, expired or refused.
#include <gtest/gtest.h>

#include "measure/PlanRanges.h"
#include "station/PlanReader.h"
#include "station/UtcTime.h"
#include "stationwindow/CalibrationState.h"
#include "store/ResultsStore.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace stationwindow;
using std::chrono::hours;

// Works out whether a plan may start from calibrator checks kept in a real store in a temporary
// folder. The plan needs microphone 1 and accepts a check up to 24 hours old. Each test first adds
// its checks at times relative to a fixed Now, then takes the state once and compares its block,
// age and expiry with literal texts.
const std::string PlanText =
    R"({"name": "p", "program": "Calib102.OUT", "calibration": {"max_age_hours": 24},)"
    R"( "steps": [{"name": "t", "type": "tone", "channel": 1, "frequency_hz": 1000,)"
    R"( "level_db": 80, "microphone": 1, "limits": {}}]})";

// A fixed time instead of the clock lets the tests state expiry times as literals.
const std::chrono::sys_seconds Now = station::ParseUtcText("2027-01-02T12:00:00Z").value();

class CalibrationStateTest : public testing::Test {
 protected:
  void SetUp() override {
    results_ = store::ResultsStore::Open((folder_.Root() / "results.sqlite").string(),
                                         store::StoreAccess::Write);
  }
  // A passing record carries an offset and a refused one carries a reason, never both.
  void AddCheck(std::chrono::sys_seconds at, bool passed) {
    station::CalibrationRecord record;
    record.microphone = 1;
    record.checkedAtUtc = station::UtcText(at);
    record.referenceLevelDb = 94;
    record.frequencyHz = 1000;
    record.readings = {93.2, 93.2, 93.2};
    record.passed = passed;
    if (passed)
      record.offsetDb = 0.8;
    else
      record.refusal = "the readings spread 0.4 dB";
    results_->AddCalibration(record);
  }
  // Reads the store at the moment of the call, so checks added afterwards do not show in a state
  // already taken.
  CalibrationState State() {
    return CalibrationStateOf(
        *results_, station::ParsePlanText("p.json", PlanText, measure::PlanRanges()), Now);
  }

  // Declared before the store so that the store is destroyed first, while its folder object still
  // exists.
  TempFolder folder_{"stationwindow_calibration"};
  std::unique_ptr<store::ResultsStore> results_;
};

TEST_F(CalibrationStateTest, NoCheckBlocksStartNamingTheMicrophone) {
  const CalibrationState state = State();
  ASSERT_TRUE(state.blocked);
  EXPECT_NE(state.blocked->find("microphone 1"), std::string::npos) << *state.blocked;
  EXPECT_EQ(state.microphoneToCheck, 1);
  ASSERT_EQ(state.required.size(), 1U);
  EXPECT_FALSE(state.required[0].latest);
  EXPECT_NE(CheckLine(state.required[0]).find("no passing calibrator check"), std::string::npos);
}

TEST_F(CalibrationStateTest, AFreshCheckUnblocksWithItsAgeAndExpiry) {
  AddCheck(Now - hours(2), true);
  const CalibrationState state = State();
  // The message is evaluated only when the expectation fails, which is when there is a text to
  // dereference.
  EXPECT_FALSE(state.blocked) << *state.blocked;
  EXPECT_FALSE(state.microphoneToCheck);
  ASSERT_EQ(state.required.size(), 1U);
  const MicrophoneCheck& check = state.required[0];
  EXPECT_FALSE(check.expired);
  ASSERT_TRUE(check.ageHours);
  EXPECT_DOUBLE_EQ(*check.ageHours, 2.0);
  EXPECT_EQ(check.expiresUtc, "2027-01-03T10:00:00Z");
  EXPECT_NE(CheckLine(check).find("2.0 h old, expires 2027-01-03T10:00:00Z"), std::string::npos)
      << CheckLine(check);
}

TEST_F(CalibrationStateTest, AnExpiredOrRefusedCheckKeepsStartBlocked) {
  AddCheck(Now - hours(30), true);
  // The refused check is newer, yet the state must still describe the passing one: 30 hours before
  // Now is 06:00 on 1 January, so it expired at 06:00 on 2 January.
  AddCheck(Now - hours(1), false);
  const CalibrationState state = State();
  ASSERT_TRUE(state.blocked);
  EXPECT_NE(state.blocked->find("30.0 hours old"), std::string::npos) << *state.blocked;
  ASSERT_EQ(state.required.size(), 1U);
  EXPECT_TRUE(state.required[0].expired);
  EXPECT_NE(CheckLine(state.required[0]).find("EXPIRED 2027-01-02T06:00:00Z"), std::string::npos)
      << CheckLine(state.required[0]);
  EXPECT_EQ(state.microphoneToCheck, 1);
}

}  // namespace
