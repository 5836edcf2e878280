// Speed of the measurement path on a recording of the simulated device's default model (a
// 1000 Hz tone at 90 dB with the bench's responses, harmonics, offsets and noise, in quantised
// words as the device gives them), each beside its fastest FFTW counterpart in the same run:
//  - the transform beside the faster in each round of FFTW's in-place and out-of-place complex
//    plans on interleaved parts; FFTW's split-array plan with the division by N beside it;
//  - window to levels beside FFTW's with the same window, its real-input transform and the same
//    level arithmetic on vectors with libmvec's log10; the C library's scalar functions beside;
//  - both at every length from 256 to 8192 points, to show how the cost grows;
//  - the levels' vector log10 alone beside libmvec's on the same lanes;
//  - the whole path from the recorded words to the analysis results.
// Beside each pair, FFTW's real-input transform of the same length: the limit, which a transform
// that keeps the order of arithmetic of the complex radix-2 one cannot reach. The transform's
// arrays are placed on page boundaries and off them, since strided walks over page-aligned
// arrays meet in a few cache sets. Only the work is timed: each iteration first restores the
// input, outside the measured interval. A compared pair runs interleaved, in short blocks of
// each side in turn within one benchmark, so that load drifting over the run falls on both sides
// alike; the ratio is the median of the blocks' ratios. The end of the run prints the ratios
// with their goals. No file is read: the program runs from any folder.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/LevelAnalysis.h"
#include "analysis/RecordedWords.h"
#include "analysis/RecordingReading.h"
#include "analysis/Transform.h"
#include "analysis/WindowedLevels.h"
#include "analysis/literal/LiteralTransform.h"
#include "bench/FftwReferences.h"
#include "bench/Interleaving.h"
#include "bench/VectorLog10.h"
#include "quorvadll/WordScale.h"
#include "simulator/AcousticBench.h"
#include "simulator/SimulatorControl.h"

using namespace analysis;

namespace {

constexpr std::size_t PageBytes = 4096;

// The tone the recording holds, as the test module's fields would give it.
constexpr std::int32_t StimulusFrequencyHz = 1000;
const std::string StimulusFrequencyText = "1000";

// One recording of the simulated device as the record handler reads it back: the words, then
// split into the microphones, with the offsets removed and scaled.
struct DeviceRecording {
  std::int16_t pairs = quorva_sim::DefaultPairsPerRecording;
  std::vector<std::int32_t> words;
  SignalArray mic1{}, mic2{};
};

const DeviceRecording& TheDeviceRecording() {
  static const DeviceRecording recording = [] {
    DeviceRecording r;
    quorva_sim::AcousticBench bench(quorva_sim::Config{});
    const quorva_sim::ChannelTone tone{static_cast<std::int32_t>(quorva_dll::FullLevelAmplitude),
                                       StimulusFrequencyHz};
    bench.Record({tone, quorva_sim::ChannelTone{}}, r.pairs, r.words);
    SplitRecording(r.words, r.pairs, r.mic1, r.mic2);
    return r;
  }();
  return recording;
}

// The samples the transform and the level spectrum take: microphone 1's.
const SignalArray& RecordedSamples() { return TheDeviceRecording().mic1; }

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

// The program keeps its arrays in static storage, wherever the linker puts them.
SignalArray ProgramAnalysisData;
SignalArray ProgramSpectrum;

// Where the arrays of a measurement lie.
struct Placement {
  std::string name;
  SignalArray* re;
  SignalArray* im;
};

// Both arrays on page boundaries; the second one a few cache lines off one; the program's own.
std::vector<Placement> Placements() {
  static ArrayPair pageAligned(0);
  static ArrayPair offset(2048 + 3 * 64);
  return {{"PageAligned", &pageAligned.First(), &pageAligned.Second()},
          {"Offset", &offset.First(), &offset.Second()},
          {"ProgramArrays", &ProgramAnalysisData, &ProgramSpectrum}};
}

// Iterations per block: short enough that both sides of a pair see the same load, long enough
// that a block's median is steady.
constexpr int BlockIterations = 16;

// The transform of n points on `re` and `im`, from the recorded samples.
Side TransformSide(SignalArray& re, SignalArray& im, int n,
                   const std::function<void(SignalArray&, SignalArray&, int)>& transform) {
  return {[&re, &im, n] {
            std::copy_n(RecordedSamples().begin(), n, re.begin());
            std::fill_n(im.begin(), n, 0.0);
          },
          [&re, &im, n, transform] { transform(re, im, n); }};
}

void LiteralTransform(SignalArray& re, SignalArray& im, int n) {
  LiteralBitReverseOrder(re, im, n);
  LiteralButterflyStages(re, im, n);
}

// Window to levels of n points on `samples` and `spectrum`, from the recorded samples.
Side WindowToLevelsSide(SignalArray& samples, SignalArray& spectrum,
                        const std::function<void(SignalArray&, SignalArray&)>& levelSpectrum) {
  return {[&samples] { samples = RecordedSamples(); },
          [&samples, &spectrum, levelSpectrum] { levelSpectrum(samples, spectrum); }};
}

// The readouts' scale as the program has it once a recording has been converted to levels.
constexpr ReadoutScale Scale{BinWidthHz, SpectrumMicSensitivity, TimeFullScaleVolts,
                             TimeFullScaleCounts};

// The arrays of one recording, in static storage as the program keeps them.
struct Recording {
  SignalArray mic1{}, mic2{}, analysisData{}, recordedSamples{}, spectrum{}, sorted{};
};
Recording TheRecording;

// Recorded words to analysis results: the record handler's work after the read-back (split,
// offset removal and scaling, the plotted microphone, the time plot's peak, the level spectrum)
// and the spectral maximum, THD and TDC.
void WholePath(benchmark::State& state) {
  Recording& r = TheRecording;
  const DeviceRecording& device = TheDeviceRecording();
  const DistortionTickSink ignoreTicks = [](std::int32_t bin) { benchmark::DoNotOptimize(bin); };
  Alone(state,
        {[] {},
         [&] {
           double timeAmp = 0.0;
           ReadRecording(device.words, device.pairs, Microphone::One,
                         {r.mic1, r.mic2, r.analysisData, r.recordedSamples, r.spectrum, timeAmp});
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

// The analysis alone, on the level spectrum of the recording: which part of the whole path it
// takes.
void Analysis(benchmark::State& state, DistortionKind kind) {
  Recording& r = TheRecording;
  r.analysisData = RecordedSamples();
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

// The transform's goals against FFTW's fastest complex plan: at most its time from 2048 points
// on, at most 1.2 of it below; window to levels at most 1.2 of FFTW's with libmvec's log10.
constexpr double TransformGoal = 1.0;
constexpr double ShortTransformGoal = 1.2;
constexpr int ShortestLengthOfTransformGoal = 2048;
constexpr double WindowToLevelsGoal = 1.2;
// The levels' vector logarithm at most 1.3 of libmvec's on the same lanes, over as many values as
// a spectrum has bins.
constexpr double Log10Goal = 1.3;
constexpr int Log10Arguments = TransformLength / 2;
// The lengths whose costs are put on record.
constexpr int ShortestRecordedLength = 256;

// The names of the references and of the sides beside, as the lines print them.
const std::string FftwFastest = "FftwFastestComplex";
const std::string FftwInterleaved = "FftwInterleavedInPlace";
const std::string FftwOutOfPlace = "FftwInterleavedOutOfPlace";
const std::string FftwSplit = "FftwSplitInPlace";
const std::string Division = "DivisionByN";
const std::string FftwWindow = "FftwWindowToLevels";
const std::string FftwWindowScalar = "FftwWindowToLevelsScalarLog10";
const std::string FftwReal = "FftwRealInput";
const std::string Libmvec = "LibmvecLog10";

// The FFTW objects of the references, planned when a benchmark first needs them (planning takes
// seconds) and kept for the run. Split transforms are planned on the arrays they run on.
FftwSplitTransform& SplitPlan(SignalArray& re, SignalArray& im, int n) {
  static std::map<std::tuple<SignalArray*, SignalArray*, int>, std::unique_ptr<FftwSplitTransform>>
      plans;
  auto& plan = plans[{&re, &im, n}];
  if (!plan) plan = std::make_unique<FftwSplitTransform>(re, im, n);
  return *plan;
}
template <typename Plan, typename... Form>
Plan& LengthPlan(int n, Form... form) {
  static std::map<std::tuple<int, Form...>, std::unique_ptr<Plan>> plans;
  auto& plan = plans[{n, form...}];
  if (!plan) plan = std::make_unique<Plan>(n, form...);
  return *plan;
}

// The sides of a comparison, made when its benchmark runs.
struct ComparedSides {
  Side measured;
  References references;
  NamedSides besides;
};

// FFTW's faster complex plan of the two on interleaved parts, in place and out of place (neither
// divides by N); `withBesides`, FFTW's split-array plan on the same arrays and the division by N
// that it would need, and FFTW's real-input transform (the limit).
ComparedSides TransformSides(SignalArray& re, SignalArray& im, int n,
                             const std::function<void(SignalArray&, SignalArray&, int)>& transform,
                             bool withBesides) {
  ComparedSides sides{
      TransformSide(re, im, n, transform),
      {{FftwFastest,
        {{FftwInterleaved,
          LengthPlan<FftwComplexTransform>(n, Placing::InPlace).AsSide(RecordedSamples())},
         {FftwOutOfPlace,
          LengthPlan<FftwComplexTransform>(n, Placing::OutOfPlace).AsSide(RecordedSamples())}}}},
      {}};
  if (withBesides) {
    sides.besides.emplace_back(FftwSplit, SplitPlan(re, im, n).AsSide(RecordedSamples()));
    sides.besides.emplace_back(Division, DivisionByLength(re, im, n, RecordedSamples()));
    sides.besides.emplace_back(FftwReal,
                               LengthPlan<FftwRealTransform>(n).AsSide(RecordedSamples()));
  }
  return sides;
}

// FFTW's window to levels with libmvec's log10; `withBesides`, the same with the C library's
// scalar functions and FFTW's real-input transform beside.
ComparedSides WindowToLevelsSides(SignalArray& samples, SignalArray& spectrum, int n,
                                  const std::function<void(SignalArray&, SignalArray&)>& levels,
                                  bool withBesides) {
  ComparedSides sides{
      WindowToLevelsSide(samples, spectrum, levels),
      SingleReferences(
          {{FftwWindow,
            LengthPlan<FftwWindowToLevels>(n, LevelArithmetic::Vector).AsSide(RecordedSamples())}}),
      {}};
  if (withBesides) {
    sides.besides.emplace_back(
        FftwWindowScalar,
        LengthPlan<FftwWindowToLevels>(n, LevelArithmetic::Scalar).AsSide(RecordedSamples()));
    sides.besides.emplace_back(FftwReal,
                               LengthPlan<FftwRealTransform>(n).AsSide(RecordedSamples()));
  }
  return sides;
}

// Rounds of interleaved blocks per benchmark run: enough for a steady median.
constexpr int Rounds = 200;

// Registers every benchmark and returns the compared pairs.
std::map<std::string, Comparison> RegisterAll() {
  std::map<std::string, Comparison> comparisons;
  const auto compare = [&comparisons](const std::string& name, const std::string& references,
                                      double goal, std::function<ComparedSides()> makeSides) {
    comparisons[name] = {references, goal};
    benchmark::RegisterBenchmark(name.c_str(),
                                 [makeSides](benchmark::State& state) {
                                   const ComparedSides sides = makeSides();
                                   Interleaved(state, sides.measured, sides.references,
                                               BlockIterations, sides.besides);
                                 })
        ->UseManualTime()
        ->Iterations(Rounds)
        ->Unit(benchmark::kMicrosecond);
  };
  const std::string transformReferences = FftwFastest + " of in/out of place";
  const auto transform = [](SignalArray& re, SignalArray& im, int n) { Transform(re, im, n); };
  const auto levelSpectrum = [](SignalArray& s, SignalArray& x) { ComputeLevelSpectrum(s, x); };

  const std::vector<Placement> placements = Placements();
  for (const Placement& p : placements) {
    compare("Transform/" + p.name, transformReferences, TransformGoal, [p, transform] {
      return TransformSides(*p.re, *p.im, TransformLength, transform, true);
    });
    compare("WindowToLevels/" + p.name, FftwWindow, WindowToLevelsGoal, [p, levelSpectrum] {
      return WindowToLevelsSides(*p.re, *p.im, TransformLength, levelSpectrum, true);
    });
  }
  // What the order of the walk buys: the literal order on the same arrays.
  const Placement offset = placements[1];
  compare("TransformLiteralOrder/" + offset.name, transformReferences, 0, [offset] {
    return TransformSides(*offset.re, *offset.im, TransformLength, LiteralTransform, false);
  });
  compare("WindowToLevelsLiteralOrder/" + offset.name, FftwWindow, 0, [offset] {
    return WindowToLevelsSides(
        *offset.re, *offset.im, TransformLength,
        [](SignalArray& s, SignalArray& x) { LiteralLevelSpectrum(s, x); }, false);
  });

  // How the cost grows with the length.
  for (int n = ShortestRecordedLength; n <= TransformLength; n *= 2) {
    const std::string length = "/Length:" + std::to_string(n);
    compare("Transform" + length, transformReferences,
            n >= ShortestLengthOfTransformGoal ? TransformGoal : ShortTransformGoal,
            [offset, n, transform] {
              return TransformSides(*offset.re, *offset.im, n, transform, true);
            });
    compare("WindowToLevels" + length, FftwWindow, n == TransformLength ? WindowToLevelsGoal : 0.0,
            [offset, n] {
              return WindowToLevelsSides(
                  *offset.re, *offset.im, n,
                  [n](SignalArray& s, SignalArray& x) { ComputeLevelSpectrum(s, x, n); }, true);
            });
  }

  // The levels' logarithm alone, where the processor has libmvec's to set beside it.
  if (HasVectorLog10())
    compare("Log10Lanes/Widest", Libmvec, Log10Goal, [] {
      static const std::vector<double> arguments = LogarithmArguments(Log10Arguments);
      static std::vector<double> results(arguments.size());
      return ComparedSides{ReproducibleLog10Side(arguments, results),
                           SingleReferences({{Libmvec, LibmvecLog10Side(arguments, results)}}),
                           {}};
    });

  const auto manual = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(Rounds)->Unit(benchmark::kMicrosecond);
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
