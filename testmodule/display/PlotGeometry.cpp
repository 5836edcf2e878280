/*
 * Turns bins, levels, samples and times into pixel positions and caption numbers, and a cursor
 * column back into a bin. Nothing here keeps state, so calls may come in any order; the time
 * plot's offset and peak are worked out first because TimeSampleY takes them as inputs. Rows that
 * depend on data end in CanvasCoordinate.
 */
#include "testmodule/display/PlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "conversions/Conversions.h"
#include "platform/Canvas.h"

using conversions::RoundHalfEven;
using conversions::RoundToInt;

namespace {

// The spectrum's bars and readouts rest on this level.
constexpr int BinXOffset = 10;
constexpr double BarTopLevel = 100.0;
constexpr double LowestBarY = 99.0;
// The label interval at zoom 1.
constexpr double LabelBinsAtZoom1 = 500.0;
// The cursor's column of the start bin.
constexpr int StartBinColumn = SpectrumX0 + BinXOffset;

// The time plot's half height: a sample deviating by the peak lies this far from the zero line.
constexpr double TimeHalfHeight = 50.0;
constexpr int TimeXOffset = 10;
constexpr double MicrosecondsPerSecond = 1000000.0;
constexpr double StandardWindowMicroseconds = 5000.0;
constexpr double CompressedWindowMicroseconds = 50000.0;

}  // namespace

std::int64_t CanvasCoordinate(double whole) {
  // NaN has to leave here: std::clamp would pass it through, and converting it to an integer is
  // undefined.
  if (std::isnan(whole)) return 0;
  constexpr auto limit = static_cast<double>(TCanvas::LineCoordinateLimit);
  return static_cast<std::int64_t>(std::clamp(whole, -limit, limit));
}

std::int64_t SpectrumBinX(int bin, int startBin, int zoom) {
  // Widening bin first keeps the difference and the product in 64 bits. From start bin 0 at zoom
  // 1, bin 25 gives 2.5, which rounds to the even 2, hence x = 12.
  const std::int64_t product = (std::int64_t{bin} - startBin) * zoom;
  return static_cast<std::int64_t>(
             RoundHalfEven(static_cast<double>(product) / SpectrumBinsPerPixel)) +
         BinXOffset;
}

bool SpectrumBarShown(std::int64_t x) {
  return FirstHiddenBarXBelow < x && x < FirstHiddenBarXAbove;
}

std::int64_t SpectrumBarY(double level) {
  const double y = BarTopLevel - std::trunc(level);
  // NaN fails the comparison and so takes 99. A level of 63.7 gives 100 - 63 = 37; a level of 0.5
  // gives 100, held at 99.
  return CanvasCoordinate(y <= LowestBarY ? y : LowestBarY);
}

int DistortionTickX(int bin) { return RoundToInt(bin / SpectrumBinsPerPixel) + BinXOffset; }

int LabelInterval(int zoom) { return RoundToInt(LabelBinsAtZoom1 / zoom); }

std::int32_t BinUnderCursor(int x, int zoom, int startBin) {
  // At zoom 2 from start bin 40, column 115 is 100 pixels along: 100 * 10 / 2 + 40 = 540.
  return RoundToInt((static_cast<double>(x) - StartBinColumn) * SpectrumBinsPerPixel / zoom +
                    startBin);
}

std::int64_t TimePlotX(int point, int timeZoom) {
  return std::int64_t{point} * timeZoom + TimeXOffset;
}

double TimePlotOffset(const analysis::SignalArray& samples, bool compressed) {
  const int step = compressed ? CompressedSampleStep : 1;
  double sum = 0.0;
  for (int i = 1; i <= TimeOffsetSamples; ++i) sum += samples[static_cast<std::size_t>(i * step)];
  return RoundHalfEven(sum / TimeOffsetSamples);
}

double TimePlotScalePeak(double timeAmp) { return timeAmp == 0.0 ? 1.0 : timeAmp; }

std::int64_t TimeSampleY(double sample, double offset, double peak, bool compressed) {
  const double deviation = compressed ? std::trunc(sample - offset) : sample - offset;
  const double scaled = RoundHalfEven(deviation * TimeHalfHeight / peak);
  // NaN is caught before CanvasCoordinate, which would make it 0, the frame's top. With offset 1
  // and peak 4, a sample of 3 gives 50 - 25 = 25.
  return CanvasCoordinate(std::isnan(scaled) ? TimeHalfHeight : TimeHalfHeight - scaled);
}

int CompressedPointCount(int startSample) {
  return TimePlotPoints - RoundToInt(static_cast<double>(startSample) / CompressedSampleStep);
}

std::int32_t StartTimeMicroseconds(int startSample, double sampleRate) {
  return RoundToInt(startSample * MicrosecondsPerSecond / sampleRate);
}

std::int32_t TimeWindowMicroseconds(int timeZoom, bool compressed) {
  return RoundToInt((compressed ? CompressedWindowMicroseconds : StandardWindowMicroseconds) /
                    timeZoom);
}
