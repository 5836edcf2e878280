// Where the recording display puts things, in pixels of the form's client area (y grows
// downwards): the columns of spectrum bins and time samples, the rows of levels and sample
// values, the bin under the cursor. Pure functions, so that tests check them without a canvas.
// A row that the data can put arbitrarily far away comes as a canvas coordinate: exact within
// the canvas's reach, where every line keeps its course, and held at its edge beyond.
#pragma once

#include <cstdint>

#include "analysis/Constants.h"

// A whole-numbered real as a canvas coordinate: itself within the canvas's reach, where lines
// keep their course exactly, and the edge of that reach beyond it (infinities too); NaN as 0.
std::int64_t CanvasCoordinate(double whole);

// The frequency labels and the sweep's axis are in kHz.
inline constexpr double HertzPerKiloHertz = 1000.0;

// --- The spectrum plot ---------------------------------------------------------------------------

// The plot's origin; the box runs from SpectrumX0 + SpectrumBoxLeft to SpectrumX0 +
// SpectrumBoxRight, and from SpectrumY0 (100 dB SPL) to SpectrumY0 + SpectrumBoxHeight (0 dB SPL),
// one pixel per dB.
inline constexpr int SpectrumX0 = 5;
inline constexpr int SpectrumY0 = 40;
inline constexpr int SpectrumBoxLeft = 5;
inline constexpr int SpectrumBoxRight = 425;
inline constexpr int SpectrumBoxHeight = 100;
// The band that the spectrum plot clears, from the top of the client area.
inline constexpr int SpectrumBandBottom = 170;

// Eleven grid lines, one every SpectrumGridSpacing pixels from the box's top, running to
// SpectrumGridRight, past the box's right side.
inline constexpr int SpectrumGridLines = 11;
inline constexpr int SpectrumGridSpacing = 10;
inline constexpr int SpectrumGridRight = 430;

// The two readout lines, the level labels (each SpectrumLabelRise pixels above its grid line),
// the frequency labels with "KHz", and the measured bin's readout beside BinBar.
inline constexpr int ReadoutLeft = 10;
inline constexpr int SummaryLineTop = -15;
inline constexpr int DistortionLineTop = -35;
inline constexpr int LevelLabelLeft = 435;
inline constexpr int LevelLabelRise = 8;
inline constexpr int FrequencyLabelTop = 108;
inline constexpr int KiloHertzLeft = 445;
inline constexpr int MeasuredBinReadoutLeft = 430;

// Axis ticks under a label and between labels run down from the box's bottom to these rows.
inline constexpr int LabelTickBottom = 108;
inline constexpr int MinorTickBottom = 104;
// Minor ticks stand on every MinorTickBins-th bin of the label counter.
inline constexpr int MinorTickBins = 50;
// Distortion ticks run from SpectrumY0 + 1 to one short of SpectrumY0 + 3.
inline constexpr int DistortionTickTop = 1;
inline constexpr int DistortionTickBottom = 3;

// Unzoomed, the spectrum shows this many bins per pixel column; zoom z shows z times fewer.
inline constexpr double SpectrumBinsPerPixel = 10.0;

// Bin bin of a plot starting at startBin with zoom `zoom` sits at column SpectrumX0 +
// SpectrumBinX: round((bin - startBin) * zoom / 10) + 10, the product in integers, the division
// in reals, halves to even.
std::int64_t SpectrumBinX(int bin, int startBin, int zoom);

// A bar is drawn only at an x from SpectrumBinX strictly between these.
inline constexpr int FirstHiddenBarXBelow = 8;
inline constexpr int FirstHiddenBarXAbove = 420;
bool SpectrumBarShown(std::int64_t x);

// The top of a level's bar below SpectrumY0: 100 - the level truncated toward zero, at most 99
// (so a bar is at least the pixel on the box's bottom line) and with no lower limit (a level
// above 100 dB SPL draws above the box). A NaN level counts as no level, 99.
std::int64_t SpectrumBarY(double level);

// The column of a distortion tick for bin b, from SpectrumX0: round(b / 10) + 10, unzoomed and
// from bin 0.
int DistortionTickX(int bin);

// The label counter restarts at this count: round(500 / zoom).
int LabelInterval(int zoom);

// The bin under the cursor at client column x: round((x - 15) * 10 / zoom + startBin). It is
// not limited to the spectrum's bins; a zoom of 0 leaves it at the 32-bit range's edge.
std::int32_t BinUnderCursor(int x, int zoom, int startBin);

// --- The time plot -------------------------------------------------------------------------------

// The plot's origin and frame; the zero line runs through its middle.
inline constexpr int TimeX0 = 5;
inline constexpr int TimeY0 = 190;
inline constexpr int TimeFrameLeft = 10;
inline constexpr int TimeFrameRight = 430;
inline constexpr int TimeFrameTop = 190;
inline constexpr int TimeFrameBottom = 290;
inline constexpr int TimeZeroLine = 240;
// The pen starts on the zero line here.
inline constexpr int TimePenStartX = 15;
inline constexpr int TimeCaptionLeft = 25;
inline constexpr int TimeCaptionTop = 295;

// Points i = 1 to TimePlotPoints are plotted, in Compressed mode one per
// CompressedSampleStep samples; the offset is the mean of TimeOffsetSamples of them.
inline constexpr int TimePlotPoints = 409;
inline constexpr int CompressedSampleStep = 10;
inline constexpr int TimeOffsetSamples = 819;
// Samples past this index are not plotted.
inline constexpr int LastPlottedSample = analysis::HighestBin;
// A point is drawn only at an x from TimePlotX below this.
inline constexpr int TimePointXBelow = 420;

// Point i sits at column TimeX0 + TimePlotX: round(i * timeZoom) + 10.
std::int64_t TimePlotX(int point, int timeZoom);

// M, the whole number subtracted from every sample: the sum of samples 1 to 819 (Standard) or of
// every tenth sample, 10 to 8190 (Compressed), divided by 819 and rounded halves to even.
double TimePlotOffset(const analysis::SignalArray& samples, bool compressed);

// P, the vertical full scale: the time signal's peak, or 1.0 when it is 0.
double TimePlotScalePeak(double timeAmp);

// A sample's row below TimeY0: 50 - round((sample - offset) * 50 / peak) in Standard mode, with
// the deviation truncated toward zero first in Compressed mode. Not limited to the frame. A NaN
// deviation counts as none, the zero line.
std::int64_t TimeSampleY(double sample, double offset, double peak, bool compressed);

// The points of Compressed mode from start sample t: 409 - round(t / 10), none when 0 or less.
int CompressedPointCount(int startSample);

// The caption's start time in microseconds, round(t * 1000000 / sampleRate), and its window,
// round(5000 / timeZoom) in Standard mode and round(50000 / timeZoom) in Compressed mode.
std::int32_t StartTimeMicroseconds(int startSample, double sampleRate);
std::int32_t TimeWindowMicroseconds(int timeZoom, bool compressed);
