// Speed of the test module's picture, on the offscreen platform with the simulated device, each
// beside a bare reference in the same run:
//  - Repaint/Recording: one Refresh of the window showing a recorded 1000 Hz tone with THD (erase,
//    time plot, analysis, spectrum plot, all texts), beside Repaint/Baseline: the same line
//    segments and texts drawn with one QPainter on an erased image of the client area's size;
//  - RecordToPicture: from the words of the recording in RxArray to the drawn canvas (split,
//    time plot, level spectrum, analysis, spectrum plot), beside FFTW's window to levels plus
//    Repaint/Baseline.
// Each pair runs interleaved: short blocks of one side, then of the other, in turn; a ratio is
// the median of the blocks' ratios. The end of the run prints the ratios with their goals.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QByteArray>
#include <QFontMetrics>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "device/ReadBack.h"
#include "platform/Forms.h"
#include "platform/QtBridge.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Recording.h"
#include "testmodule/Settings.h"
#include "testmodule/display/PlotGeometry.h"

namespace {

using analysis::HighestBin;
using analysis::TransformLength;

// One side of a comparison: `restore` puts its input back, untimed; `work` is timed.
struct Side {
  std::function<void()> restore;
  std::function<void()> work;
};

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Iterations per block: short, so that the sides of a comparison see the same load.
constexpr int BlockIterations = 8;

double TimeBlock(const Side& side) {
  std::vector<double> seconds(BlockIterations);
  for (double& s : seconds) {
    side.restore();
    const auto start = std::chrono::steady_clock::now();
    side.work();
    const auto end = std::chrono::steady_clock::now();
    benchmark::ClobberMemory();
    s = std::chrono::duration<double>(end - start).count();
  }
  return Median(seconds);
}

const char* const RatioCounter = "MedianBlockRatio";

// Per iteration a block of `measured`, then one of each reference; the ratio of a round is the
// measured block's median over the sum of the references'. Reports each side's median in
// microseconds and the median ratio.
void Interleaved(benchmark::State& state, const Side& measured,
                 const std::vector<std::pair<std::string, Side>>& references) {
  std::vector<double> measuredTimes, ratios;
  std::vector<std::vector<double>> referenceTimes(references.size());
  for (auto _ : state) {
    const double m = TimeBlock(measured);
    double sum = 0.0;
    for (std::size_t r = 0; r < references.size(); ++r) {
      const double t = TimeBlock(references[r].second);
      referenceTimes[r].push_back(t);
      sum += t;
    }
    state.SetIterationTime(m);
    measuredTimes.push_back(m);
    ratios.push_back(m / sum);
  }
  if (ratios.empty()) return;
  state.counters["MedianMicroseconds"] = Median(measuredTimes) * 1e6;
  for (std::size_t r = 0; r < references.size(); ++r)
    state.counters[references[r].first + "Microseconds"] = Median(referenceTimes[r]) * 1e6;
  state.counters[RatioCounter] = Median(ratios);
}

// The window with a recording of a 1000 Hz tone at 90 dB on channel 1, THD on, drawn by the
// record handler; and the pairs of that recording, whose words stay in RxArray.
struct RecordedWindow {
  std::unique_ptr<TZidodORE> form;
  std::int16_t pairs = 0;

  RecordedWindow() : form(CreateForm<TZidodORE>()) {
    form->ShowForm();
    form->Edit2.SetText("90");
    form->Edit1.SetText("1000");
    form->CheckBox1.SetChecked(true);
    DistortionMode = HarmonicDistortion;
    form->Button3.Click();
    // The handler keeps no count; a second read-back of the same length gives it.
    pairs = RecordAndReadBack(RxArray).pairCount;
    AnalyseAndDrawRecording(pairs);
    form->Refresh();
  }
};

// The same line segments and texts as a repaint of the recording, drawn bare: on an erased
// image of the client area's size with one painter, from coordinates worked out beforehand.
class BareDrawing {
 public:
  explicit BareDrawing(TZidodORE& form)
      : image_(form.ClientWidth(), form.ClientHeight(), QImage::Format_RGB32),
        font_(ToQFont(form.Font())),
        background_(ToQColor(form.Color())) {
    // Time plot: frame and zero line, then the signal from the pen's start.
    Add(clRed, {{TimeFrameLeft, TimeFrameBottom, TimeFrameRight, TimeFrameBottom},
                {TimeFrameLeft, TimeFrameTop, TimeFrameRight, TimeFrameTop},
                {TimeFrameLeft, TimeZeroLine, TimeFrameRight, TimeZeroLine},
                {TimeFrameLeft, TimeFrameTop, TimeFrameLeft, TimeFrameBottom},
                {TimeFrameRight, TimeFrameTop, TimeFrameRight, TimeFrameBottom}});
    const double peak = TimePlotScalePeak(TimeAmp);
    const double offset = TimePlotOffset(RecordedSamples, false);
    QPoint pen(TimePenStartX, TimeZeroLine);
    std::vector<QLine> signal;
    for (int i = 1; i <= TimePlotPoints; ++i) {
      const QPoint next(
          static_cast<int>(TimeX0 + TimePlotX(i, TimeZoom)),
          static_cast<int>(TimeY0 + TimeSampleY(RecordedSamples[i], offset, peak, false)));
      signal.emplace_back(pen, next);
      pen = next;
    }
    Add(clBlack, signal);

    // Spectrum plot: distortion ticks of the harmonics, frame, grid, then a bar per bin with the
    // axis ticks.
    const int x0 = SpectrumX0, y0 = SpectrumY0, bottom = y0 + SpectrumBoxHeight;
    std::vector<QLine> ticks;
    for (int h = 2 * 341; h < HighestBin; h += 341) {
      const int t = x0 + DistortionTickX(h);
      ticks.emplace_back(t, y0 + DistortionTickTop, t, y0 + DistortionTickBottom);
    }
    Add(clWhite, ticks);
    std::vector<QLine> grid = {{x0 + SpectrumBoxLeft, y0, x0 + SpectrumBoxRight, y0},
                               {x0 + SpectrumBoxLeft, bottom, x0 + SpectrumBoxRight, bottom},
                               {x0 + SpectrumBoxLeft, y0, x0 + SpectrumBoxLeft, bottom},
                               {x0 + SpectrumBoxRight, y0, x0 + SpectrumBoxRight, bottom}};
    for (int k = 0; k < SpectrumGridLines; ++k)
      grid.emplace_back(x0 + SpectrumBoxLeft, y0 + SpectrumGridSpacing * k, x0 + SpectrumGridRight,
                        y0 + SpectrumGridSpacing * k);
    Add(clRed, grid);
    const int interval = LabelInterval(SpecZoom);
    int counter = 0;
    for (int i = 0; i <= HighestBin; ++i) {
      const std::int64_t x = SpectrumBinX(i, 0, SpecZoom);
      if (SpectrumBarShown(x)) {
        const int column = static_cast<int>(x0 + x);
        Add(clBlue, {{column, bottom, column,
                      static_cast<int>(y0 + SpectrumBarY(Spectrum[static_cast<std::size_t>(i)]))}});
        if (counter == 0) Add(clBlack, {{column, bottom, column, y0 + LabelTickBottom}});
        if (counter % MinorTickBins == 0)
          Add(clBlack, {{column, bottom, column, y0 + MinorTickBottom}});
      }
      if (++counter == interval) counter = 0;
    }
    texts_ = form.Canvas().TextJournal();
  }

  void Draw() {
    image_.fill(background_);
    QPainter painter(&image_);
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    for (const Stroke& stroke : strokes_) {
      painter.setPen(stroke.colour);
      painter.drawLines(stroke.lines.data(), static_cast<int>(stroke.lines.size()));
    }
    painter.setPen(Qt::black);
    for (const TTextJournalEntry& text : texts_) {
      const QString shown = ToQString(text.text);
      painter.fillRect(QRect(text.x, text.y, metrics.horizontalAdvance(shown), metrics.height()),
                       background_);
      painter.drawText(QPoint(text.x, text.y + metrics.ascent()), shown);
    }
  }

  std::size_t Segments() const {
    std::size_t n = 0;
    for (const Stroke& stroke : strokes_) n += stroke.lines.size();
    return n;
  }

 private:
  struct Stroke {
    QColor colour;
    std::vector<QLine> lines;
  };
  // Consecutive lines of one colour are drawn in one call.
  void Add(TColor colour, const std::vector<QLine>& lines) {
    const QColor c = ToQColor(colour);
    if (strokes_.empty() || strokes_.back().colour != c) strokes_.push_back({c, {}});
    strokes_.back().lines.insert(strokes_.back().lines.end(), lines.begin(), lines.end());
  }

  QImage image_;
  QFont font_;
  QColor background_;
  std::vector<Stroke> strokes_;
  std::vector<TTextJournalEntry> texts_;
};

// FFTW's real-to-complex transform with the same window and level arithmetic as the level
// spectrum, from samples to the levels of bins 0 to HighestBin.
class FftwWindowToLevels {
 public:
  FftwWindowToLevels()
      : samples_(fftw_alloc_real(TransformLength)),
        bins_(fftw_alloc_complex(HighestBin + 1)),
        levels_(fftw_alloc_real(HighestBin + 1)),
        plan_(fftw_plan_dft_r2c_1d(TransformLength, samples_, bins_, FFTW_PATIENT)),
        numerators_(TransformLength) {
    for (int k = 0; k < TransformLength; ++k)
      numerators_[k] = 1.0 - std::cos(2.0 * std::numbers::pi * (k - 1) / TransformLength);
  }
  ~FftwWindowToLevels() {
    fftw_destroy_plan(plan_);
    fftw_free(levels_);
    fftw_free(bins_);
    fftw_free(samples_);
  }
  FftwWindowToLevels(const FftwWindowToLevels&) = delete;
  FftwWindowToLevels& operator=(const FftwWindowToLevels&) = delete;

  Side AsSide(const analysis::SignalArray& input) {
    return {
        [this, &input] { std::memcpy(samples_, input.data(), TransformLength * sizeof(double)); },
        [this] {
          for (int k = 0; k < TransformLength; ++k) samples_[k] = samples_[k] * numerators_[k] / 2;
          fftw_execute(plan_);
          for (int k = 0; k <= HighestBin; ++k) {
            const double re = bins_[k][0] / TransformLength;
            const double im = bins_[k][1] / TransformLength;
            levels_[k] = analysis::BinMagnitudeToDbSpl(std::sqrt(re * re + im * im));
          }
          benchmark::DoNotOptimize(levels_[HighestBin]);
        }};
  }

 private:
  double* samples_;
  fftw_complex* bins_;
  double* levels_;
  fftw_plan plan_;
  std::vector<double> numerators_;
};

struct Comparison {
  std::string reference;
  double goal;
};

// Prints the runs as usual, then each comparison's median block ratio and its goal.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::map<std::string, Comparison> comparisons)
      : comparisons_(std::move(comparisons)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const std::string& name = run.run_name.function_name;
      if (run.run_type != Run::RT_Iteration && !median) continue;
      if (!median && medians_.contains(name)) continue;
      if (const auto ratio = run.counters.find(RatioCounter); ratio != run.counters.end())
        (median ? medians_ : ratios_)[name] = ratio->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nMedian ratios of interleaved blocks%s:\n",
                medians_.empty() ? "" : " (medians over the repetitions)");
    for (const auto& [name, comparison] : comparisons_) {
      const auto m = medians_.find(name);
      const auto r = ratios_.find(name);
      if (m == medians_.end() && r == ratios_.end()) continue;
      const double ratio = m != medians_.end() ? m->second : r->second;
      std::printf("  %-18s / %-40s = %5.2f   goal <= %.1f: %s\n", name.c_str(),
                  comparison.reference.c_str(), ratio, comparison.goal,
                  ratio <= comparison.goal ? "met" : "NOT MET");
    }
  }

 private:
  std::map<std::string, Comparison> comparisons_;
  std::map<std::string, double> ratios_;
  std::map<std::string, double> medians_;
};

constexpr double RepaintGoal = 2.0;
constexpr double RecordToPictureGoal = 3.0;

// The window, the bare drawing and FFTW are set up on the first run, once the application
// exists.
struct Fixture {
  RecordedWindow window;
  BareDrawing bare{*window.form};
  FftwWindowToLevels fftw;
  analysis::SignalArray recorded = RecordedSamples;
  std::vector<std::int32_t> words{std::begin(RxArray), std::end(RxArray)};
};
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

std::map<std::string, Comparison> RegisterAll() {
  benchmark::RegisterBenchmark("Repaint/Recording",
                               [](benchmark::State& state) {
                                 Fixture& f = TheFixture();
                                 state.counters["BaselineSegments"] =
                                     static_cast<double>(f.bare.Segments());
                                 Interleaved(state, {[] {}, [&f] { f.window.form->Refresh(); }},
                                             {{"Baseline", {[] {}, [&f] { f.bare.Draw(); }}}});
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(
      "RecordToPicture",
      [](benchmark::State& state) {
        Fixture& f = TheFixture();
        const Side recordToPicture{
            [&f] { std::copy(f.words.begin(), f.words.end(), std::begin(RxArray)); },
            [&f] { AnalyseAndDrawRecording(f.window.pairs); }};
        Interleaved(state, recordToPicture,
                    {{"FftwWindowToLevels", f.fftw.AsSide(f.recorded)},
                     {"Baseline", {[] {}, [&f] { f.bare.Draw(); }}}});
      })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  return {{"Repaint/Recording", {"Repaint/Baseline", RepaintGoal}},
          {"RecordToPicture", {"FftwWindowToLevels + Repaint/Baseline", RecordToPictureGoal}}};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TApplication application(argc, argv, "QuorvaTest");
  RatioReporter reporter(RegisterAll());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
