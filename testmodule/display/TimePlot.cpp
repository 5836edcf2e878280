/*
 * Repaints the strip from TimeFrameTop to the bottom of the canvas in a fixed order: background,
 * red frame and zero line, black trace, caption. Brush and pen colours are state kept in the
 * canvas, so each is set before the drawing that relies on it. One counter gives both the x
 * position of a point and the sample it shows.
 */
#include "testmodule/display/TimePlot.h"

#include <cstdint>
#include <string>

#include "conversions/Conversions.h"
#include "testmodule/display/Lines.h"
#include "testmodule/display/PlotGeometry.h"

void ClearLowerArea(TCanvas& canvas, TColor background) {
  canvas.Brush.color = background;
  canvas.FillRect({0, TimeFrameTop, canvas.Width(), canvas.Height()});
}

void DrawTimePlot(TCanvas& canvas, const TimePlotData& plot) {
  ClearLowerArea(canvas, plot.background);

  const TimeView& view = plot.view;
  const double peak = TimePlotScalePeak(plot.peak);
  const double offset = TimePlotOffset(plot.samples, view.compressed);

  canvas.Brush.color = plot.background;
  canvas.Pen.color = clRed;
  DrawLine(canvas, TimeFrameLeft, TimeFrameBottom, TimeFrameRight, TimeFrameBottom);
  DrawLine(canvas, TimeFrameLeft, TimeFrameTop, TimeFrameRight, TimeFrameTop);
  DrawLine(canvas, TimeFrameLeft, TimeZeroLine, TimeFrameRight, TimeZeroLine);
  DrawLine(canvas, TimeFrameLeft, TimeFrameTop, TimeFrameLeft, TimeFrameBottom);
  DrawLine(canvas, TimeFrameRight, TimeFrameTop, TimeFrameRight, TimeFrameBottom);

  canvas.Pen.color = clBlack;
  // The trace sets out from the zero line, so its first segment leads from there to the first
  // point.
  canvas.MoveTo(TimePenStartX, TimeZeroLine);
  const int start = view.startSample;
  const int points = view.compressed ? CompressedPointCount(start) : TimePlotPoints;
  const int step = view.compressed ? CompressedSampleStep : 1;
  // Points past the last sample or the right edge are skipped without moving the pen.
  for (int i = 1; i <= points; ++i) {
    const std::int64_t x = TimePlotX(i, view.zoom);
    // Counting starts at 1, so with start 0 and step 1 the first point shows sample 1. The 64-bit
    // product keeps the index from overflowing before it is compared with LastPlottedSample.
    const std::int64_t k = start + std::int64_t{step} * i;
    if (k <= LastPlottedSample && x < TimePointXBelow)
      canvas.LineTo(TimeX0 + x, TimeY0 + TimeSampleY(plot.samples[static_cast<std::size_t>(k)],
                                                     offset, peak, view.compressed));
  }

  canvas.TextOut(
      TimeCaptionLeft, TimeCaptionTop,
      "Start Time: " + conversions::IntToStr(StartTimeMicroseconds(start, plot.sampleRate)) +
          "us Time Domain Window: " +
          conversions::IntToStr(TimeWindowMicroseconds(view.zoom, view.compressed)) + " us");
}
