// Speed of the measurement path, each beside its FFTW counterpart in the same run:
//  - the transform (bit-reversal and butterflies) beside FFTW's in-place complex transform;
//  - window to levels beside FFTW's real-to-complex transform with the same window and the same
//    level arithmetic;
//  - the whole path from the recorded words to the analysis results.
// The transform's arrays are placed on page boundaries and off them, since strided walks over
// page-aligned arrays meet in a few cache sets. Only the work is timed: each iteration first
// restores the input, outside the measured interval. A compared pair runs interleaved, in short
// blocks of each side in turn within one benchmark, so that load drifting over the run falls on
// both sides alike; the ratio is the median of the blocks' ratios. The end of the run prints the
// ratios with their goals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "analysis/LevelAnalysis.h"
#include "analysis/RecordedWords.h"
#include "analysis/TimeSignal.h"
#include "analysis/Transform.h"
#include "analysis/WindowedLevels.h"
#include "analysis/literal/LiteralTransform.h"
#include "bench/FftwReferences.h"
#include "bench/Interleaving.h"

using namespace analysis;

namespace {

constexpr std::size_t PageBytes = 4096;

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

// Iterations per block: short enough that both sides of a pair see the same load, long enough
// that a block's median is steady.
constexpr int BlockIterations = 16;

// The program keeps its arrays in static storage, wherever the linker puts them.
SignalArray ProgramAnalysisData;
SignalArray ProgramSpectrum;

// The transform on `re` and `im`, from the recorded signal.
Side TransformSide(SignalArray& re, SignalArray& im,
                   void (*bitReverse)(SignalArray&, SignalArray&, int),
                   void (*butterflies)(SignalArray&, SignalArray&, int)) {
  const auto input = std::make_shared<SignalArray>(RecordedSignal());
  return {[&re, &im, input] {
            re = *input;
            im.fill(0.0);
          },
          [&re, &im, bitReverse, butterflies] {
            bitReverse(re, im, TransformLength);
            butterflies(re, im, TransformLength);
          }};
}

// Window to levels on `samples` and `spectrum`, from the recorded signal.
Side WindowToLevelsSide(SignalArray& samples, SignalArray& spectrum,
                        void (*levelSpectrum)(SignalArray&, SignalArray&)) {
  const auto input = std::make_shared<SignalArray>(RecordedSignal());
  return {[&samples, input] { samples = *input; },
          [&samples, &spectrum, levelSpectrum] { levelSpectrum(samples, spectrum); }};
}

// The readouts' scale as the program has it once a recording has been converted to levels.
constexpr ReadoutScale Scale{BinWidthHz, SpectrumMicSensitivity, TimeFullScaleVolts,
                             TimeFullScaleCounts};

// The arrays of one recording, in static storage as the program keeps them.
struct Recording {
  std::array<std::int32_t, RecordedWords> words{};
  SignalArray mic1{}, mic2{}, analysisData{}, recordedSamples{}, spectrum{}, sorted{};
};
Recording TheRecording;

// Recorded words to analysis results: the record handler's work after the read-back (split,
// offset removal and scaling, the plotted microphone, the time plot's peak, the level spectrum)
// and the spectral maximum, THD and TDC.
void WholePath(benchmark::State& state) {
  Recording& r = TheRecording;
  for (int p = 0; p < RecordedPairs; ++p) {
    r.words[2 * p] = static_cast<std::int32_t>(std::lround(ToneSample(p, -1234.0) / 3));
    r.words[2 * p + 1] = static_cast<std::int32_t>(std::lround(ToneSample(p, 5678.0)));
  }
  const DistortionTickSink ignoreTicks = [](std::int32_t bin) { benchmark::DoNotOptimize(bin); };
  Alone(state,
        {[] {},
         [&] {
           SplitRecording(r.words, RecordedPairs, r.mic1, r.mic2);
           r.analysisData = r.mic1;
           r.recordedSamples = r.analysisData;
           const double timeAmp = TimeSignalPeak(r.recordedSamples);
           ComputeLevelSpectrum(r.analysisData, r.spectrum);
           benchmark::DoNotOptimize(FindSpectralMaximum(r.spectrum, timeAmp, Scale));
           benchmark::DoNotOptimize(AnalyseDistortion(r.spectrum, r.sorted, StimulusFrequencyText,
                                                      DistortionKind::Harmonic, BinWidthHz,
                                                      ignoreTicks));
           benchmark::DoNotOptimize(AnalyseDistortion(r.spectrum, r.sorted, StimulusFrequencyText,
                                                      DistortionKind::Total, BinWidthHz,
                                                      ignoreTicks));
         }},
        BlockIterations);
}

// The analysis alone, on the level spectrum of the recorded signal: which part of the whole path
// it takes.
void Analysis(benchmark::State& state, DistortionKind kind) {
  Recording& r = TheRecording;
  r.analysisData = RecordedSignal();
  ComputeLevelSpectrum(r.analysisData, r.spectrum);
  const DistortionTickSink ignoreTicks = [](std::int32_t bin) { benchmark::DoNotOptimize(bin); };
  Alone(state,
        {[] {},
         [&] {
           benchmark::DoNotOptimize(FindSpectralMaximum(r.spectrum, 0.0, Scale));
           benchmark::DoNotOptimize(AnalyseDistortion(r.spectrum, r.sorted, StimulusFrequencyText,
                                                      kind, BinWidthHz, ignoreTicks));
         }},
        BlockIterations);
}

constexpr double TransformGoal = 4.0;
constexpr double WindowToLevelsGoal = 2.5;

// Registers every benchmark and returns the compared pairs.
std::map<std::string, Comparison> RegisterAll() {
  std::map<std::string, Comparison> comparisons;
  const auto compare = [&comparisons](const std::string& name, const std::string& reference,
                                      double goal, std::function<Side()> measured,
                                      std::function<Side()> referenceSide) {
    comparisons[name] = {reference, goal};
    benchmark::RegisterBenchmark(
        name.c_str(),
        [measured, reference, referenceSide](benchmark::State& state) {
          Interleaved(state, measured(), {{reference, referenceSide()}}, BlockIterations);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  };
  static std::vector<std::unique_ptr<ArrayPair>> pairs;
  static FftwComplexTransform fftwComplex;
  static FftwWindowToLevels fftwReal;
  static const SignalArray input = RecordedSignal();
  const auto fftwComplexSide = [] { return fftwComplex.AsSide(input); };
  const auto fftwRealSide = [] { return fftwReal.AsSide(input); };

  for (const Placement& placement : Placements) {
    pairs.push_back(std::make_unique<ArrayPair>(placement.offsetBytes));
    ArrayPair& arrays = *pairs.back();
    compare(
        std::string("Transform/") + placement.name, "FftwComplexInPlace", TransformGoal,
        [&arrays] {
          return TransformSide(arrays.First(), arrays.Second(), BitReverseOrder, ButterflyStages);
        },
        fftwComplexSide);
    compare(
        std::string("TransformLiteralOrder/") + placement.name, "FftwComplexInPlace", 0,
        [&arrays] {
          return TransformSide(arrays.First(), arrays.Second(), LiteralBitReverseOrder,
                               LiteralButterflyStages);
        },
        fftwComplexSide);
  }
  compare(
      "Transform/ProgramArrays", "FftwComplexInPlace", TransformGoal,
      [] {
        return TransformSide(ProgramAnalysisData, ProgramSpectrum, BitReverseOrder,
                             ButterflyStages);
      },
      fftwComplexSide);

  for (std::size_t p = 0; p < std::size(Placements); ++p) {
    ArrayPair& arrays = *pairs[p];
    const std::string name = Placements[p].name;
    compare(
        "WindowToLevels/" + name, "FftwWindowToLevels", WindowToLevelsGoal,
        [&arrays] {
          return WindowToLevelsSide(arrays.First(), arrays.Second(), ComputeLevelSpectrum);
        },
        fftwRealSide);
    compare(
        "WindowToLevelsLiteralOrder/" + name, "FftwWindowToLevels", 0,
        [&arrays] {
          return WindowToLevelsSide(arrays.First(), arrays.Second(), LiteralLevelSpectrum);
        },
        fftwRealSide);
  }
  compare(
      "WindowToLevels/ProgramArrays", "FftwWindowToLevels", WindowToLevelsGoal,
      [] { return WindowToLevelsSide(ProgramAnalysisData, ProgramSpectrum, ComputeLevelSpectrum); },
      fftwRealSide);

  const auto manual = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
  };
  manual(benchmark::RegisterBenchmark("WholePath/RecordedWordsToAnalysis", WholePath));
  manual(
      benchmark::RegisterBenchmark("Analysis/MaximumAndThd", Analysis, DistortionKind::Harmonic));
  manual(benchmark::RegisterBenchmark("Analysis/MaximumAndTdc", Analysis, DistortionKind::Total));
  return comparisons;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(RegisterAll());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
