// The time plot in the strip below the spectrum: the samples as recorded, one point per sample
// (Standard) or per ten samples (Compressed), in a red frame with its zero line, and a caption
// with the start time and the window's length. A function of the canvas and of what it is given.
#pragma once

#include <cstdint>

#include "analysis/Constants.h"
#include "platform/Canvas.h"

// Where the plot looks: the sample it starts after, its zoom, and whether it is compressed.
struct TimeView {
  int startSample = 0;
  std::int32_t zoom = 1;
  bool compressed = false;
};

struct TimePlotData {
  // The plotted microphone's samples as recorded.
  const analysis::SignalArray& samples;
  // Their peak, TimeAmp: the vertical full scale, or none when 0.
  double peak;
  double sampleRate;
  TimeView view;
  // The strip's colour, on which the caption stands.
  TColor background;
};

// Fills the canvas from the time plot's top to the bottom with the background.
void ClearLowerArea(TCanvas& canvas, TColor background);

// Clears the lower area and draws the plot.
void DrawTimePlot(TCanvas& canvas, const TimePlotData& plot);
