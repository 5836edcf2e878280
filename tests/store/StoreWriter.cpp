// A station as the store's tests need one: a process of its own that writes synthetic runs.
//   store_test_writer LOCATION NAME RUNS
//     writes runs with serials NAME-0 ... NAME-(RUNS-1) (seed NAME's number * 1000 + i), one by
//     one, each begun, written step by step and ended; exit 0, or 5 with the message on
//     standard error.
//   store_test_writer LOCATION NAME RUNS UNITS
//     the same, but run i tests the unit SharedUnitSerial(i % UNITS), which other writers test too.
//   store_test_writer LOCATION NAME hold STEPS
//     begins run NAME-0, writes its first STEPS steps, prints "held RUN_ID" and waits to be
//     killed.
#include <unistd.h>

#include <iostream>
#include <string>

#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "tests/store/SyntheticRuns.h"
#include "tests/store/WriterSeeds.h"

namespace {

constexpr int ExitBadArguments = 2;
constexpr int ExitStoreFailure = 5;

void WriteRun(store::ResultsStore& store, const std::string& name, std::int32_t index,
              const std::string& serial) {
  const station::RunResult run = synthetic::Run(serial, name, RunSeed(name, index));
  const store::RunId id = store.BeginRun(run.identity);
  for (const station::StepResult& step : run.steps) store.AddStep(id, step);
  store.EndRun(id, run.identity.endUtc, run.verdict);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool hold = arguments.size() == 4 && arguments[2] == "hold";
  if (arguments.size() != 3 && arguments.size() != 4) {
    std::cerr << "usage: store_test_writer LOCATION NAME RUNS [UNITS] | LOCATION NAME hold STEPS\n";
    return ExitBadArguments;
  }
  const std::string& name = arguments[1];
  try {
    const auto store = store::ResultsStore::Open(arguments[0], store::StoreAccess::Write);
    if (!hold) {
      const std::int32_t runs = std::stoi(arguments[2]);
      const std::int32_t units = arguments.size() == 4 ? std::stoi(arguments[3]) : 0;
      for (std::int32_t index = 0; index < runs; ++index) {
        WriteRun(*store, name, index,
                 units > 0 ? SharedUnitSerial(index % units) : RunSerial(name, index));
      }
      return 0;
    }
    const station::RunResult run = synthetic::Run(RunSerial(name, 0), name, RunSeed(name, 0));
    const store::RunId id = store->BeginRun(run.identity);
    const std::int32_t steps = std::stoi(arguments[3]);
    for (std::int32_t index = 0; index < steps; ++index) store->AddStep(id, run.steps.at(index));
    std::cout << "held " << id << std::endl;
    for (;;) pause();
  } catch (const store::StoreFailure& failure) {
    std::cerr << "store_test_writer: " << failure.what() << '\n';
    return ExitStoreFailure;
  }
}
