// The PostgreSQL server restarted during a run. The store does not reconnect behind the run's
// back: the step that meets the lost connection fails with a StoreFailure, the observer keeps
// the failure for the run's exit code, and the store holds the run as incomplete with the steps
// committed before. A new open after the restart writes again. These tests restart the shared
// server, so ctest runs them alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoreRunObserver.h"
#include "tests/store/RunComparison.h"
#include "tests/store/StoreEngines.h"
#include "tests/store/SyntheticRuns.h"

namespace {

class ServerRestartTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* restart = std::getenv("QUORVA_TEST_POSTGRES_RESTART");
    if (!PostgresStationUri() || restart == nullptr) {
      GTEST_SKIP() << "no PostgreSQL server: run the tests through scripts/with-postgres.sh";
    }
    restart_ = restart;
    fresh_ = std::make_unique<FreshStore>(TestEngine::Postgres);
  }
  void RestartServer() const { ASSERT_EQ(std::system(restart_.c_str()), 0); }

  std::string restart_;
  std::unique_ptr<FreshStore> fresh_;
};

TEST_F(ServerRestartTest, StepAfterTheRestartFailsAndTheRunStaysIncomplete) {
  const station::RunResult run = synthetic::Run("SN-R1", "line 1", 51);
  const auto store = fresh_->Open();
  const store::RunId id = store->BeginRun(run.identity);
  store->AddStep(id, run.steps[0]);
  RestartServer();

  try {
    store->AddStep(id, run.steps[1]);
    ADD_FAILURE() << "a step was written over a lost connection";
  } catch (const store::StoreFailure& failure) {
    const std::string message = failure.what();
    const std::string password =
        store::Parameter(store::ParseStoreLocation(PostgresStationUri().value()), "password").value();
    EXPECT_EQ(message.find(password), std::string::npos) << message;
    EXPECT_NE(message.find("the results store"), std::string::npos) << message;
  }

  const auto after = fresh_->Open();
  const store::StoredRun stored = after->FindRun(id).value();
  EXPECT_EQ(stored.summary.outcome, store::RunOutcome::Incomplete);
  ASSERT_EQ(stored.result.steps.size(), 1u);
  ExpectSameStep(run.steps[0], stored.result.steps[0]);
  // The server takes the next run.
  const store::RunId next = after->BeginRun(run.identity);
  EXPECT_GT(next, id);
}

TEST_F(ServerRestartTest, ObserverKeepsTheFailureAndTheRunGoesOn) {
  const station::RunResult run = synthetic::Run("SN-R2", "line 1", 52);
  const auto store = fresh_->Open();
  store::StoreRunObserver observer(*store);
  observer.RunStarted(run.identity);
  observer.StepFinished(run.steps[0]);
  RestartServer();
  EXPECT_NO_THROW(observer.StepFinished(run.steps[1]));
  EXPECT_NO_THROW(observer.RunFinished(run));
  ASSERT_TRUE(observer.Failure());

  const store::StoredRun stored = fresh_->Open()->FindRun(observer.Run().value()).value();
  EXPECT_EQ(stored.summary.outcome, store::RunOutcome::Incomplete);
  EXPECT_EQ(stored.result.steps.size(), 1u);
}

}  // namespace
