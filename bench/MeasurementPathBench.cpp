// Speed of the measurement path, each beside its FFTW counterpart in the same run:
//  - the transform (bit-reversal and butterflies) beside FFTW's in-place complex transform;
//  - window to levels beside FFTW's real-to-complex transform with the same window and the same
//    level arithmetic;
//  - the whole path from the recorded words to the analysis results.
// The transform's arrays are placed on page boundaries and off them, since strided walks over
// page-aligned arrays meet in a few cache sets. Only the work is timed: each iteration first
// restores the input, outside the measured interval. The end of the run prints the ratios.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "analysis/LevelSpectrum.h"
#include "analysis/RecordedWords.h"
#include "analysis/SpectrumAnalysis.h"
#include "analysis/TimeSignal.h"
#include "analysis/Transform.h"
#include "tests/analysis/LiteralTransform.h"

using namespace analysis;

namespace {

constexpr std::size_t PageBytes = 4096;
const char* const MedianCounter = "MedianMicroseconds";

// A recording of the longest kind: 4096 pairs of words, microphone 2 first.
constexpr int RecordedWords = 8192;
constexpr std::int16_t RecordedPairs = RecordedWords / 2;
const std::string StimulusFrequencyText = "1000";

// A tone with harmonics and an offset, as the device's words might carry it.
double ToneSample(int k, double offset) {
  const double t = k / 24000.0;
  return offset + 4.0e4 * std::sin(2 * std::numbers::pi * 1000 * t) +
         4.0e2 * std::sin(2 * std::numbers::pi * 2000 * t + 0.3) +
         4.0e1 * std::sin(2 * std::numbers::pi * 3000 * t + 0.7);
}

SignalArray RecordedSignal() {
  SignalArray samples{};
  for (int k = 0; k < TransformLength; ++k) samples[k] = RecordedSampleScale * ToneSample(k, 0.0);
  return samples;
}

// Two signal arrays in one page-aligned block: the first on a page boundary, the second
// offsetBytes past the first page boundary after the end of the first.
class ArrayPair {
 public:
  explicit ArrayPair(std::size_t offsetBytes) {
    const std::size_t firstBytes = RoundUpToPage(sizeof(SignalArray));
    const std::size_t total = RoundUpToPage(firstBytes + offsetBytes + sizeof(SignalArray));
    block_.reset(static_cast<std::byte*>(std::aligned_alloc(PageBytes, total)));
    first_ = new (block_.get()) SignalArray{};
    second_ = new (block_.get() + firstBytes + offsetBytes) SignalArray{};
  }
  SignalArray& First() { return *first_; }
  SignalArray& Second() { return *second_; }

 private:
  static std::size_t RoundUpToPage(std::size_t bytes) {
    return (bytes + PageBytes - 1) / PageBytes * PageBytes;
  }
  struct Free {
    void operator()(std::byte* p) const { std::free(p); }
  };
  std::unique_ptr<std::byte, Free> block_;
  SignalArray* first_;
  SignalArray* second_;
};

// Where the arrays of a measurement lie.
struct Placement {
  const char* name;
  std::size_t offsetBytes;
};
// Both arrays on page boundaries; the second one a few cache lines off one.
constexpr Placement Placements[] = {{"PageAligned", 0}, {"Offset", 2048 + 3 * 64}};

// Runs `work` once per iteration after `restore`, timing only `work`. Besides the mean that
// Google Benchmark reports, the median of the single iterations is kept as the counter
// MedianMicroseconds: on a shared machine a few preempted iterations move the mean, not the
// median, and the ratios at the end of the run are formed from the medians.
template <typename Restore, typename Work>
void TimeEach(benchmark::State& state, Restore restore, Work work) {
  std::vector<double> seconds;
  seconds.reserve(1 << 16);
  for (auto _ : state) {
    restore();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    benchmark::ClobberMemory();
    const double elapsed = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(elapsed);
    seconds.push_back(elapsed);
  }
  if (seconds.empty()) return;
  std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
  state.counters[MedianCounter] = seconds[seconds.size() / 2] * 1e6;
}

void Transform(benchmark::State& state, std::size_t offsetBytes,
               void (*bitReverse)(SignalArray&, SignalArray&, int),
               void (*butterflies)(SignalArray&, SignalArray&, int)) {
  ArrayPair arrays(offsetBytes);
  SignalArray& re = arrays.First();
  SignalArray& im = arrays.Second();
  const SignalArray input = RecordedSignal();
  TimeEach(
      state,
      [&] {
        re = input;
        im.fill(0.0);
      },
      [&] {
        bitReverse(re, im, TransformLength);
        butterflies(re, im, TransformLength);
      });
}

void FftwComplexInPlace(benchmark::State& state) {
  fftw_complex* data = fftw_alloc_complex(TransformLength);
  const fftw_plan plan = fftw_plan_dft_1d(TransformLength, data, data, FFTW_FORWARD, FFTW_PATIENT);
  const SignalArray input = RecordedSignal();
  TimeEach(
      state,
      [&] {
        for (int k = 0; k < TransformLength; ++k) {
          data[k][0] = input[k];
          data[k][1] = 0.0;
        }
      },
      [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(data);
}

void WindowToLevels(benchmark::State& state, std::size_t offsetBytes,
                    void (*levelSpectrum)(SignalArray&, SignalArray&)) {
  ArrayPair arrays(offsetBytes);
  SignalArray& samples = arrays.First();
  SignalArray& spectrum = arrays.Second();
  const SignalArray input = RecordedSignal();
  TimeEach(
      state, [&] { samples = input; }, [&] { levelSpectrum(samples, spectrum); });
}

// The same window, FFTW's real-to-complex transform, then the magnitudes divided by the length
// and the same level conversion for bins 0 to HighestBin.
void FftwRealWindowToLevels(benchmark::State& state) {
  double* samples = fftw_alloc_real(TransformLength);
  fftw_complex* bins = fftw_alloc_complex(HighestBin + 1);
  double* levels = fftw_alloc_real(HighestBin + 1);
  const fftw_plan plan = fftw_plan_dft_r2c_1d(TransformLength, samples, bins, FFTW_PATIENT);
  std::vector<double> numerators(TransformLength);
  for (int k = 0; k < TransformLength; ++k)
    numerators[k] = 1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / TransformLength);
  const SignalArray input = RecordedSignal();
  TimeEach(
      state, [&] { std::memcpy(samples, input.data(), TransformLength * sizeof(double)); },
      [&] {
        for (int k = 0; k < TransformLength; ++k) samples[k] = samples[k] * numerators[k] / 2;
        fftw_execute(plan);
        for (int k = 0; k <= HighestBin; ++k) {
          const double re = bins[k][0] / TransformLength;
          const double im = bins[k][1] / TransformLength;
          levels[k] = BinMagnitudeToDbSpl(std::sqrt(re * re + im * im));
        }
      });
  benchmark::DoNotOptimize(levels[HighestBin]);
  fftw_destroy_plan(plan);
  fftw_free(levels);
  fftw_free(bins);
  fftw_free(samples);
}

void SetUpSettings() {
  SampleRate = 24000.0;
  FFTSize = TransformLength;
  BinWidth = SampleRate / FFTSize;
  FullScaleCounts = 32768.0;
  FullScaleVolts = 10.0;
  MicSensitivity = 5.0;
}

// Recorded words to analysis results: the record handler's work after the read-back (split,
// offset removal and scaling, the plotted microphone, the time plot's peak, the level spectrum)
// and the spectral maximum, THD and TDC.
void WholePath(benchmark::State& state) {
  SetUpSettings();
  for (int p = 0; p < RecordedPairs; ++p) {
    RxArray[2 * p] = static_cast<std::int32_t>(std::lround(ToneSample(p, -1234.0) / 3));
    RxArray[2 * p + 1] = static_cast<std::int32_t>(std::lround(ToneSample(p, 5678.0)));
  }
  const DistortionTickSink ignoreTicks = [](std::int32_t bin) { benchmark::DoNotOptimize(bin); };
  TimeEach(
      state, [] {},
      [&] {
        SplitRecording(RecordedPairs);
        AnalysisData = Mic1Data;
        RecordedSamples = AnalysisData;
        TimeAmp = TimeSignalPeak(RecordedSamples);
        ComputeLevelSpectrum();
        benchmark::DoNotOptimize(FindSpectralMaximum());
        DistortionMode = HarmonicDistortion;
        benchmark::DoNotOptimize(AnalyseDistortion(StimulusFrequencyText, ignoreTicks));
        DistortionMode = TotalDistortion;
        benchmark::DoNotOptimize(AnalyseDistortion(StimulusFrequencyText, ignoreTicks));
      });
}

// The analysis alone, on the level spectrum of the recorded signal: which part of the whole path
// it takes.
void Analysis(benchmark::State& state, std::int16_t mode) {
  SetUpSettings();
  AnalysisData = RecordedSignal();
  ComputeLevelSpectrum();
  DistortionMode = mode;
  const DistortionTickSink ignoreTicks = [](std::int32_t bin) { benchmark::DoNotOptimize(bin); };
  TimeEach(
      state, [] {},
      [&] {
        benchmark::DoNotOptimize(FindSpectralMaximum());
        benchmark::DoNotOptimize(AnalyseDistortion(StimulusFrequencyText, ignoreTicks));
      });
}

// Prints the runs as usual, then each measurement beside its FFTW counterpart and its goal.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        if (median || !medians_.contains(run.run_name.function_name))
          if (const auto counter = run.counters.find(MedianCounter); counter != run.counters.end())
            (median ? medians_ : times_)[run.run_name.function_name] = counter->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios of the median iteration times%s:\n",
                medians_.empty() ? "" : " (medians over the repetitions)");
    for (const Placement& placement : Placements) {
      PrintRatio(std::string("Transform/") + placement.name, "FftwComplexInPlace", 4.0);
      PrintRatio(std::string("TransformLiteralOrder/") + placement.name, "FftwComplexInPlace", 0);
    }
    PrintRatio("Transform/ProgramArrays", "FftwComplexInPlace", 4.0);
    for (const Placement& placement : Placements) {
      PrintRatio(std::string("WindowToLevels/") + placement.name, "FftwRealWindowToLevels", 2.5);
      PrintRatio(std::string("WindowToLevelsLiteralOrder/") + placement.name,
                 "FftwRealWindowToLevels", 0);
    }
    PrintRatio("WindowToLevels/ProgramArrays", "FftwRealWindowToLevels", 2.5);
  }

 private:
  double TimeOf(const std::string& name) const {
    if (const auto m = medians_.find(name); m != medians_.end()) return m->second;
    if (const auto t = times_.find(name); t != times_.end()) return t->second;
    return 0.0;
  }

  void PrintRatio(const std::string& name, const std::string& reference, double goal) const {
    const double time = TimeOf(name);
    const double referenceTime = TimeOf(reference);
    if (time <= 0.0 || referenceTime <= 0.0) return;
    const double ratio = time / referenceTime;
    std::printf("  %-40s / %-24s = %5.2f", name.c_str(), reference.c_str(), ratio);
    if (goal > 0.0) std::printf("   goal <= %.1f: %s", goal, ratio <= goal ? "met" : "NOT MET");
    std::printf("\n");
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> medians_;
};

void RegisterAll() {
  auto manual = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
  };
  for (const Placement& placement : Placements) {
    manual(benchmark::RegisterBenchmark((std::string("Transform/") + placement.name).c_str(),
                                        Transform, placement.offsetBytes, BitReverseOrder,
                                        ButterflyStages));
    manual(benchmark::RegisterBenchmark(
        (std::string("TransformLiteralOrder/") + placement.name).c_str(), Transform,
        placement.offsetBytes, LiteralBitReverseOrder, LiteralButterflyStages));
  }
  manual(benchmark::RegisterBenchmark("Transform/ProgramArrays", [](benchmark::State& state) {
    const SignalArray input = RecordedSignal();
    TimeEach(
        state,
        [&] {
          AnalysisData = input;
          Spectrum.fill(0.0);
        },
        [&] {
          BitReverseOrder(AnalysisData, Spectrum, TransformLength);
          ButterflyStages(AnalysisData, Spectrum, TransformLength);
        });
  }));
  manual(benchmark::RegisterBenchmark("FftwComplexInPlace", FftwComplexInPlace));

  for (const Placement& placement : Placements) {
    manual(benchmark::RegisterBenchmark(
        (std::string("WindowToLevels/") + placement.name).c_str(), WindowToLevels,
        placement.offsetBytes,
        static_cast<void (*)(SignalArray&, SignalArray&)>(ComputeLevelSpectrum)));
    manual(benchmark::RegisterBenchmark(
        (std::string("WindowToLevelsLiteralOrder/") + placement.name).c_str(), WindowToLevels,
        placement.offsetBytes, LiteralLevelSpectrum));
  }
  manual(benchmark::RegisterBenchmark("WindowToLevels/ProgramArrays", [](benchmark::State& state) {
    const SignalArray input = RecordedSignal();
    TimeEach(
        state, [&] { AnalysisData = input; }, [] { ComputeLevelSpectrum(); });
  }));
  manual(benchmark::RegisterBenchmark("FftwRealWindowToLevels", FftwRealWindowToLevels));

  manual(benchmark::RegisterBenchmark("WholePath/RecordedWordsToAnalysis", WholePath));
  manual(benchmark::RegisterBenchmark("Analysis/MaximumAndThd", Analysis, HarmonicDistortion));
  manual(benchmark::RegisterBenchmark("Analysis/MaximumAndTdc", Analysis, TotalDistortion));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
