// Measurements side by side in one run: each compared pair runs interleaved, in short blocks of
// one side and then of the other, so that load drifting over the run falls on both alike; a
// ratio is the median of the blocks' ratios. The reporter prints the ratios with their goals at
// the end of the run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One side of a measurement: `restore` puts its input back, untimed; `work` is timed.
struct Side {
  std::function<void()> restore;
  std::function<void()> work;
};

// The median of `values`.
double Median(std::vector<double> values);

// The median time of one block of `iterations` runs of `side`, in seconds.
double TimeBlock(const Side& side, int iterations);

// Per benchmark iteration a block of `measured`, then one of each named reference; the ratio of
// a round is the measured block's median over the sum of the references'. Reports the medians of
// the blocks (MedianMicroseconds for the measured side, <name>Microseconds for each reference)
// and the median ratio (MedianBlockRatio).
void Interleaved(benchmark::State& state, const Side& measured,
                 const std::vector<std::pair<std::string, Side>>& references, int blockIterations);

// A side alone, a block per iteration; reports MedianMicroseconds.
void Alone(benchmark::State& state, const Side& side, int blockIterations);

// What a measured benchmark is compared with, and its goal (0: none).
struct Comparison {
  std::string reference;
  double goal;
};

// Prints the runs as usual, then each comparison's median block ratio (the median over the
// repetitions, when there are several) and its goal.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::map<std::string, Comparison> comparisons);
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::map<std::string, Comparison> comparisons_;
  std::map<std::string, double> ratios_;
  std::map<std::string, double> medians_;
};
