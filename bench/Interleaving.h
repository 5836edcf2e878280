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

using NamedSides = std::vector<std::pair<std::string, Side>>;

// A reference of a ratio: the fastest of its forms in each round (one form for most).
struct Reference {
  std::string name;
  NamedSides fastestOf;
};
using References = std::vector<Reference>;
// A reference of one form, named as its side.
References SingleReferences(const NamedSides& sides);

// Per benchmark iteration a block of `measured`, then one of each form of each reference, then
// one of each named side measured beside them; the ratio of a round is the measured block's
// median over the sum of the references', each its fastest form's. Reports the medians of the
// blocks (MedianMicroseconds for the measured side, <name>Microseconds for each reference, each
// of its forms and each side beside), the median ratio (MedianBlockRatio) and for each side
// beside the median of the measured block over its block (<name>Ratio).
void Interleaved(benchmark::State& state, const Side& measured, const References& references,
                 int blockIterations, const NamedSides& besides = {});

// A side alone, a block per iteration; reports MedianMicroseconds.
void Alone(benchmark::State& state, const Side& side, int blockIterations);

// What a measured benchmark is compared with, and its goal (0: none).
struct Comparison {
  std::string reference;
  double goal;
};

// Prints the runs as usual, then each comparison's median block ratio (the median over the
// repetitions, when there are several), its goal, and its ratios to the sides measured beside.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::map<std::string, Comparison> comparisons);
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::map<std::string, Comparison> comparisons_;
  // The ratios by benchmark and counter, of single runs and of the medians over repetitions.
  std::map<std::string, std::map<std::string, double>> ratios_;
  std::map<std::string, std::map<std::string, double>> medians_;
};
