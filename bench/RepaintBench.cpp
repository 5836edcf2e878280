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
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "bench/FftwReferences.h"
#include "bench/Interleaving.h"
#include "device/ReadBack.h"
#include "platform/Canvas.h"
#include "platform/Forms.h"
#include "platform/QtBridge.h"
#include "platform/System.h"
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
// The fixture goes before the application does: its window needs the toolkit.
std::unique_ptr<Fixture>& FixtureHolder() {
  static std::unique_ptr<Fixture> fixture;
  return fixture;
}
Fixture& TheFixture() {
  if (!FixtureHolder()) FixtureHolder() = std::make_unique<Fixture>();
  return *FixtureHolder();
}

std::map<std::string, Comparison> RegisterAll() {
  benchmark::RegisterBenchmark(
      "Repaint/Recording",
      [](benchmark::State& state) {
        Fixture& f = TheFixture();
        state.counters["BaselineSegments"] = static_cast<double>(f.bare.Segments());
        Interleaved(state, {[] {}, [&f] { f.window.form->Refresh(); }},
                    {{"Baseline", {[] {}, [&f] { f.bare.Draw(); }}}}, BlockIterations);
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
                     {"Baseline", {[] {}, [&f] { f.bare.Draw(); }}}},
                    BlockIterations);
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
  // The window loads the calibration program from the working folder: the one beside this
  // program, from wherever it is started.
  std::filesystem::current_path(ProgramFolder());
  TApplication application(argc, argv, "QuorvaTest");
  // The bare drawing repeats the texts of the window's repaint.
  TCanvas::KeepTextJournals(true);
  RatioReporter reporter(RegisterAll());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  FixtureHolder().reset();
  benchmark::Shutdown();
  return 0;
}
