// Speed of the test module's picture in an exposed window (the offscreen platform unless a
// display is chosen) with the simulated device, each beside a bare reference in the same run:
//  - Repaint/Recording: one Refresh of the window showing a recorded 1000 Hz tone with THD (erase,
//    time plot, analysis, spectrum plot, all texts, and the client area's paint that puts the
//    picture on the window), beside Repaint/Baseline: the same line segments and texts drawn
//    with one QPainter on an erased image of the client area's size, put on the same window by
//    the same kind of paint;
//  - RecordToPicture: from the words of the recording in RxArray to the picture on the window
//    (split, time plot, level spectrum, analysis, spectrum plot, paint), beside the same numbers
//    without the window (the split, FFTW's window to levels, the maximum and THD) plus
//    Repaint/Baseline.
// Each pair runs interleaved: short blocks of one side, then of the other, in turn; a ratio is
// the median of the blocks' ratios. The end of the run prints the ratios with their goals.
// Every side that reaches the window counts its paint events: a run in which a side painted
// less often than it ran fails. The program works in its own folder, where the build puts the
// DSP program file, and ends with a failure instead of showing a message box.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLine>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "analysis/LevelAnalysis.h"
#include "analysis/RecordedWords.h"
#include "analysis/TimeSignal.h"
#include "bench/FftwReferences.h"
#include "bench/Interleaving.h"
#include "device/ReadBack.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/QtBridge.h"
#include "platform/System.h"
#include "testmodule/Analysis.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Recording.h"
#include "testmodule/Settings.h"
#include "testmodule/display/PlotGeometry.h"

namespace {

using analysis::HighestBin;
using analysis::TransformLength;

// Iterations per block: short, so that the sides of a comparison see the same load.
constexpr int BlockIterations = 8;
// How long the window may take to be exposed.
constexpr int ExposeTimeoutMs = 10000;
constexpr unsigned long ExposePollMs = 10;

// Shows the window and lets events run until the window system has exposed it, so that its
// paints reach it; false when it is not exposed in time.
bool ShowExposed(TForm& form) {
  form.ShowForm();
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QCoreApplication::processEvents();
    const QWindow* window = form.Widget()->windowHandle();
    if (window != nullptr && window->isExposed()) return true;
    if (waited.elapsed() > ExposeTimeoutMs) return false;
    QThread::msleep(ExposePollMs);
  }
}

// On the client area: counts its paint events, and while `showBare` is set paints `bare` in its
// place instead of the canvas, as the client area's own paint puts the canvas there.
class ClientPaints : public QObject {
 public:
  explicit ClientPaints(QWidget& client) : client_(client) { client_.installEventFilter(this); }
  ~ClientPaints() override { client_.removeEventFilter(this); }
  ClientPaints(const ClientPaints&) = delete;
  ClientPaints& operator=(const ClientPaints&) = delete;

  int paints = 0;
  const QImage* bare = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &client_ || event->type() != QEvent::Paint) return false;
    ++paints;
    if (bare == nullptr) return false;
    QPainter painter(&client_);
    painter.drawImage(0, 0, *bare);
    return true;
  }

 private:
  QWidget& client_;
};

// The window with a recording of a 1000 Hz tone at 90 dB on channel 1, THD on, drawn by the
// record handler; and the pairs of that recording, whose words stay in RxArray.
struct RecordedWindow {
  std::unique_ptr<TZidodORE> form;
  std::int16_t pairs = 0;

  RecordedWindow() : form(CreateForm<TZidodORE>()) {
    if (!ShowExposed(*form)) Fail("the window was not exposed");
    form->Edit2.SetText("90");
    form->Edit1.SetText("1000");
    form->CheckBox1.SetChecked(true);
    DistortionMode = HarmonicDistortion;
    form->Button3.Click();
    // The handler keeps no count; a second read-back of the same length gives it.
    pairs = device::RecordAndReadBack(RxArray).pairCount;
    AnalyseAndDrawRecording(pairs);
    form->Refresh();
  }

  // Ends the program: a benchmark that cannot set up measures nothing.
  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "repaint_bench: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
};

// The same line segments and texts as a repaint of the recording, drawn bare: on an erased
// image of the client area's size with one painter, from coordinates worked out beforehand.
class BareDrawing {
 public:
  explicit BareDrawing(TZidodORE& form)
      : image_(form.ClientWidth(), form.ClientHeight(), QImage::Format_RGB32),
        font_(platform::ToQFont(form.Font())),
        background_(platform::ToQColor(form.Color())) {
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

  const QImage& Image() const { return image_; }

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
    for (const platform::TTextJournalEntry& text : texts_) {
      const QString shown = platform::ToQString(text.text);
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
    const QColor c = platform::ToQColor(colour);
    if (strokes_.empty() || strokes_.back().colour != c) strokes_.push_back({c, {}});
    strokes_.back().lines.insert(strokes_.back().lines.end(), lines.begin(), lines.end());
  }

  QImage image_;
  QFont font_;
  QColor background_;
  std::vector<Stroke> strokes_;
  std::vector<platform::TTextJournalEntry> texts_;
};

constexpr double RepaintGoal = 1.5;
constexpr double RecordToPictureGoal = 3.0;

// The window, the bare drawing and FFTW are set up on the first run, once the application
// exists.
struct Fixture {
  RecordedWindow window;
  BareDrawing bare{*window.form};
  FftwWindowToLevels fftw{analysis::TransformLength, LevelArithmetic::Vector};
  std::vector<std::int32_t> words{std::begin(RxArray), std::end(RxArray)};
  ClientPaints paints{*window.form->ClientWidget()};

  // The bare picture put on the window by a paint of its client area.
  void ShowBare() {
    bare.Draw();
    paints.bare = &bare.Image();
    window.form->ClientWidget()->repaint();
    paints.bare = nullptr;
  }
  void ShowRecordedWords() {
    AnalyseAndDrawRecording(window.pairs);
    window.form->ClientWidget()->repaint();
  }

  // The numbers of the path without the window: the split of the words, the time signal's peak,
  // FFTW's window to levels, and the analysis's maximum and THD on those levels, with the
  // window's own scale and stimulus.
  analysis::SignalArray mic1{}, mic2{}, levels{}, sorted{};
  void AnalyseBareWords() {
    analysis::SplitRecording(words, window.pairs, mic1, mic2);
    fftw.Levels(mic1, levels);
    const analysis::ReadoutScale scale{BinWidth, MicSensitivity, FullScaleVolts, FullScaleCounts};
    benchmark::DoNotOptimize(
        analysis::FindSpectralMaximum(levels, analysis::TimeSignalPeak(mic1), scale));
    benchmark::DoNotOptimize(analysis::AnalyseDistortion(
        levels, sorted, StimulusFrequencyText(), analysis::DistortionKind::Harmonic, BinWidth, {}));
  }
};
// The fixture goes before the application does: its window needs the toolkit.
std::unique_ptr<Fixture>& FixtureHolder() {
  static std::unique_ptr<Fixture> fixture;
  return fixture;
}
Fixture& TheFixture() {
  if (!FixtureHolder()) FixtureHolder() = std::make_unique<Fixture>();
  return *FixtureHolder();
}

// Set when a side reached the window less often than it ran; the program then fails.
bool PaintsMissing = false;

// The runs of a side that puts a picture on the window, and the paint events they caused.
struct PaintCount {
  int runs = 0, paints = 0;
};

// `work`, counted into `count`.
std::function<void()> Counted(Fixture& f, std::function<void()> work, PaintCount& count) {
  return [&f, work = std::move(work), &count] {
    const int before = f.paints.paints;
    work();
    count.paints += f.paints.paints - before;
    ++count.runs;
  };
}

// Reports each side's paint events, and fails the benchmark when a side painted less often than
// it ran.
void CheckPaints(benchmark::State& state,
                 const std::vector<std::pair<std::string, PaintCount>>& sides) {
  for (const auto& [name, count] : sides) {
    state.counters[name + "PaintEvents"] = count.paints;
    if (count.paints < count.runs || count.paints == 0) {
      PaintsMissing = true;
      state.SkipWithError((name + ": fewer paint events than runs").c_str());
    }
  }
}

std::map<std::string, Comparison> RegisterAll() {
  benchmark::RegisterBenchmark(
      "Repaint/Recording",
      [](benchmark::State& state) {
        Fixture& f = TheFixture();
        state.counters["BaselineSegments"] = static_cast<double>(f.bare.Segments());
        PaintCount refreshes, bare;
        Interleaved(state,
                    {[] {}, Counted(
                                f, [&f] { f.window.form->Refresh(); }, refreshes)},
                    SingleReferences({{"Baseline", {[] {}, Counted(
                                                           f, [&f] { f.ShowBare(); }, bare)}}}),
                    BlockIterations);
        CheckPaints(state, {{"Recording", refreshes}, {"Baseline", bare}});
      })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(
      "RecordToPicture",
      [](benchmark::State& state) {
        Fixture& f = TheFixture();
        PaintCount pictures, bare;
        const Side recordToPicture{
            [&f] { std::copy(f.words.begin(), f.words.end(), std::begin(RxArray)); },
            Counted(
                f, [&f] { f.ShowRecordedWords(); }, pictures)};
        Interleaved(state, recordToPicture,
                    SingleReferences(
                        {{"SplitFftwLevelsAnalysis", {[] {}, [&f] { f.AnalyseBareWords(); }}},
                         {"Baseline", {[] {}, Counted(
                                                  f, [&f] { f.ShowBare(); }, bare)}}}),
                    BlockIterations);
        CheckPaints(state, {{"RecordToPicture", pictures}, {"Baseline", bare}});
      })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  return {{"Repaint/Recording", {"Repaint/Baseline", RepaintGoal}},
          {"RecordToPicture", {"SplitFftwLevelsAnalysis + Repaint/Baseline", RecordToPictureGoal}}};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TApplication application(argc, argv, "QuorvaTest");
  // The window loads its DSP program from the working directory; the build puts it here.
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  platform::SetMessageBoxHandler([](const std::string& text) {
    RecordedWindow::Fail("the window showed the message \"" + text + "\"");
  });
  // The bare drawing repeats the texts of the window's repaint.
  TCanvas::KeepTextJournals(true);
  RatioReporter reporter(RegisterAll());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  FixtureHolder().reset();
  benchmark::Shutdown();
  return PaintsMissing ? EXIT_FAILURE : EXIT_SUCCESS;
}
