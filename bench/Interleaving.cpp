/*
 * Times sides in short blocks, stores the medians as counters on the benchmark state and prints
 * the ratios among them after the run. Interleaved and Alone both measure through TimeBlock and
 * report each block as manual time, which counts only for benchmarks registered with
 * UseManualTime. RatioReporter knows the results by counter name alone: ReportRuns gathers them
 * and Finalize looks them up, so the names written and read must agree.
 */
#include "bench/Interleaving.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

const char* const MeasuredCounter = "MedianMicroseconds";
const char* const RatioCounter = "MedianBlockRatio";
// RatioCounter must end in this too, or ReportRuns would pass it over and Finalize would print
// nothing.
const char* const RatioSuffix = "Ratio";
constexpr double MicrosecondsPerSecond = 1e6;

}  // namespace

double Median(std::vector<double> values) {
  // Partial sorting is enough to place the middle element. An even count gives the upper middle, 3
  // for {1, 2, 3, 4}; an empty list is not allowed, so a block needs at least one iteration.
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double TimeBlock(const Side& side, int iterations) {
  std::vector<double> seconds(static_cast<std::size_t>(iterations));
  for (double& s : seconds) {
    side.restore();
    const auto start = std::chrono::steady_clock::now();
    side.work();
    const auto end = std::chrono::steady_clock::now();
    // Keeps the compiler from dropping the work's writes to memory as unused; it comes after the
    // second clock reading.
    benchmark::ClobberMemory();
    s = std::chrono::duration<double>(end - start).count();
  }
  return Median(seconds);
}

References SingleReferences(const NamedSides& sides) {
  References references;
  for (const auto& side : sides) references.push_back({side.first, {side}});
  return references;
}

void Interleaved(benchmark::State& state, const Side& measured, const References& references,
                 int blockIterations, const NamedSides& besides) {
  std::vector<double> measuredTimes, ratios;
  std::vector<std::vector<double>> referenceTimes(references.size());
  std::map<std::string, std::vector<double>> formTimes;
  std::vector<std::vector<double>> besideTimes(besides.size()), besideRatios(besides.size());
  for (auto _ : state) {
    const double m = TimeBlock(measured, blockIterations);
    double sum = 0.0;
    for (std::size_t r = 0; r < references.size(); ++r) {
      double fastest = 0.0;
      for (const auto& [name, side] : references[r].fastestOf) {
        const double t = TimeBlock(side, blockIterations);
        // A single form's times would only repeat referenceTimes.
        if (references[r].fastestOf.size() > 1) formTimes[name].push_back(t);
        // 0.0 means no form timed yet: forms of 5, 3 and 4 leave 3.
        fastest = fastest == 0.0 ? t : std::min(fastest, t);
      }
      referenceTimes[r].push_back(fastest);
      sum += fastest;
    }
    for (std::size_t b = 0; b < besides.size(); ++b) {
      const double t = TimeBlock(besides[b].second, blockIterations);
      besideTimes[b].push_back(t);
      besideRatios[b].push_back(m / t);
    }
    state.SetIterationTime(m);
    measuredTimes.push_back(m);
    ratios.push_back(m / sum);
  }
  // Without a completed round there is nothing for Median to take.
  if (ratios.empty()) return;
  state.counters[MeasuredCounter] = Median(measuredTimes) * MicrosecondsPerSecond;
  for (std::size_t r = 0; r < references.size(); ++r)
    state.counters[references[r].name + "Microseconds"] =
        Median(referenceTimes[r]) * MicrosecondsPerSecond;
  for (const auto& [name, times] : formTimes)
    state.counters[name + "Microseconds"] = Median(times) * MicrosecondsPerSecond;
  for (std::size_t b = 0; b < besides.size(); ++b) {
    state.counters[besides[b].first + "Microseconds"] =
        Median(besideTimes[b]) * MicrosecondsPerSecond;
    state.counters[besides[b].first + RatioSuffix] = Median(besideRatios[b]);
  }
  // The median of the rounds' ratios, not the ratio of the medians: rounds 2/1, 3/3 and 8/2 give
  // 2, while the medians 3 and 2 would give 1.5.
  state.counters[RatioCounter] = Median(ratios);
}

void Alone(benchmark::State& state, const Side& side, int blockIterations) {
  std::vector<double> times;
  for (auto _ : state) {
    const double t = TimeBlock(side, blockIterations);
    state.SetIterationTime(t);
    times.push_back(t);
  }
  if (!times.empty()) state.counters[MeasuredCounter] = Median(times) * MicrosecondsPerSecond;
}

RatioReporter::RatioReporter(std::map<std::string, Comparison> comparisons)
    : comparisons_(std::move(comparisons)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // The bare name, without arguments or suffixes such as manual_time; the comparisons' keys must
    // match it.
    const std::string& name = run.run_name.function_name;
    if (run.run_type != Run::RT_Iteration && !median) continue;
    // Finalize prefers the medians, so single runs no longer matter once these are in.
    if (!median && medians_.contains(name)) continue;
    for (const auto& [counter, value] : run.counters)
      if (counter.ends_with(RatioSuffix))
        (median ? medians_ : ratios_)[name][counter] = value.value;
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nMedian ratios of interleaved blocks%s:\n",
              medians_.empty() ? "" : " (medians over the repetitions)");
  for (const auto& [name, comparison] : comparisons_) {
    const auto m = medians_.find(name);
    const auto r = ratios_.find(name);
    // A benchmark that was filtered out or failed has no entry and gets no line.
    if (m == medians_.end() && r == ratios_.end()) continue;
    const std::map<std::string, double>& counters = m != medians_.end() ? m->second : r->second;
    const auto ratio = counters.find(RatioCounter);
    if (ratio == counters.end()) continue;
    std::printf("  %-34s / %-36s = %5.2f", name.c_str(), comparison.reference.c_str(),
                ratio->second);
    if (comparison.goal > 0.0)
      std::printf("   goal <= %g: %s", comparison.goal,
                  ratio->second <= comparison.goal ? "met" : "NOT MET");
    for (const auto& [counter, value] : counters)
      if (counter != RatioCounter)
        std::printf("   (%.2f of %s)", value,
                    counter.substr(0, counter.size() - std::strlen(RatioSuffix)).c_str());
    std::printf("\n");
  }
}
