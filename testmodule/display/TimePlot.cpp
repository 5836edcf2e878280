#include "testmodule/display/TimePlot.h"

#include <cstdint>
#include <string>

#include "analysis/TimeSignal.h"
#include "conversions/Conversions.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Settings.h"
#include "testmodule/display/Lines.h"
#include "testmodule/display/PlotGeometry.h"

void ClearLowerArea() {
  TZidodORE& form = *ZidodORE;
  TCanvas& canvas = form.Canvas();
  canvas.Brush.color = form.Color();
  canvas.FillRect({0, TimeFrameTop, form.ClientWidth(), form.ClientHeight()});
}

void DrawTimePlot() {
  TZidodORE& form = *ZidodORE;
  TCanvas& canvas = form.Canvas();
  ClearLowerArea();

  const bool compressed = TimePlotMode == CompressedTimePlot;
  TimeAmp = analysis::TimeSignalPeak(RecordedSamples);
  const double peak = TimePlotScalePeak(TimeAmp);
  const double offset = TimePlotOffset(RecordedSamples, compressed);

  canvas.Brush.color = form.Color();
  canvas.Pen.color = clRed;
  DrawLine(canvas, TimeFrameLeft, TimeFrameBottom, TimeFrameRight, TimeFrameBottom);
  DrawLine(canvas, TimeFrameLeft, TimeFrameTop, TimeFrameRight, TimeFrameTop);
  DrawLine(canvas, TimeFrameLeft, TimeZeroLine, TimeFrameRight, TimeZeroLine);
  DrawLine(canvas, TimeFrameLeft, TimeFrameTop, TimeFrameLeft, TimeFrameBottom);
  DrawLine(canvas, TimeFrameRight, TimeFrameTop, TimeFrameRight, TimeFrameBottom);

  canvas.Pen.color = clBlack;
  canvas.MoveTo(TimePenStartX, TimeZeroLine);
  const int start = form.TimeBar.Position();
  const int points = compressed ? CompressedPointCount(start) : TimePlotPoints;
  const int step = compressed ? CompressedSampleStep : 1;
  // Points past the last sample or the right edge are skipped without moving the pen.
  for (int i = 1; i <= points; ++i) {
    const std::int64_t x = TimePlotX(i, TimeZoom);
    const std::int64_t k = start + std::int64_t{step} * i;
    if (k <= LastPlottedSample && x < TimePointXBelow)
      canvas.LineTo(TimeX0 + x, TimeY0 + TimeSampleY(RecordedSamples[static_cast<std::size_t>(k)],
                                                     offset, peak, compressed));
  }

  canvas.TextOut(TimeCaptionLeft, TimeCaptionTop,
                 "Start Time: " + IntToStr(StartTimeMicroseconds(start, SampleRate)) +
                     "us Time Domain Window: " +
                     IntToStr(TimeWindowMicroseconds(TimeZoom, compressed)) + " us");
}
