// The observer a run command constructs: it writes the run as it goes.
#include <gtest/gtest.h>

#include "store/StoreFailure.h"
#include "store/StoreRunObserver.h"
#include "tests/store/RunComparison.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

class StoreRunObserverTest : public StoreEngineTest {};

// The checks read through a store opened anew, so they see what has reached the store itself and
// not what the observer's own connection holds.
TEST_P(StoreRunObserverTest, WritesTheRunAsItGoes) {
  const station::RunResult run = synthetic::Run("SN-O1", "bench", 61);
  const auto store = Fresh().Open();
  store::StoreRunObserver observer(*store);
  station::RunIdentity started = run.identity;
  // A synthetic run comes already ended, while a run that is starting has no end yet; RunFinished
  // brings the end later.
  started.endUtc.clear();
  observer.RunStarted(started);
  const store::RunId id = observer.Run().value();
  for (const station::StepResult& step : run.steps) {
    observer.StepFinished(step);
    // This holds after the last step too: a run with all its steps stays Incomplete until
    // RunFinished.
    EXPECT_EQ(Fresh().Open()->FindRun(id)->summary.outcome, store::RunOutcome::Incomplete);
  }
  observer.RunFinished(run);
  EXPECT_FALSE(observer.Failure());
  ExpectSameRun(run, Fresh().Open()->FindRun(id).value().result);
}

TEST_P(StoreRunObserverTest, FailureAfterTheStartIsKeptAndNothingMoreWritten) {
  const station::RunResult run = synthetic::Run("SN-O2", "bench", 62);
  const auto store = Fresh().Open();
  store::StoreRunObserver observer(*store);
  observer.RunStarted(run.identity);
  observer.StepFinished(run.steps[0]);
  // The same step again is refused by the store: the observer keeps the failure.
  EXPECT_NO_THROW(observer.StepFinished(run.steps[0]));
  // An ASSERT, because the next line dereferences the failure.
  ASSERT_TRUE(observer.Failure());
  EXPECT_NE(observer.Failure()->find("the results store"), std::string::npos);
  // This step would be new to the store, so its absence below shows that the observer has stopped
  // writing, not that the store refused it.
  observer.StepFinished(run.steps[1]);
  observer.RunFinished(run);
  const store::StoredRun stored = store->FindRun(observer.Run().value()).value();
  EXPECT_EQ(stored.summary.outcome, store::RunOutcome::Incomplete);
  EXPECT_EQ(stored.result.steps.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreRunObserverTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
