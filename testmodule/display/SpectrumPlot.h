// The spectrum plot in the upper band: the readout lines, white ticks on the bins the distortion
// analysis used, a red frame and grid with level and frequency labels, a bar per bin from the
// view's start bin at its zoom, and the marker and readout of the measured bin. A function of
// the canvas and of what it is given; the form runs the analysis and passes its lines in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "platform/Canvas.h"

// Where the plot looks: its first bin, its zoom, and the bin it marks and reads out.
struct SpectrumView {
  int startBin = 0;
  std::int32_t zoom = 1;
  int measuredBin = 0;
};

struct SpectrumPlotData {
  // The level spectrum in dB SPL, bin i at i * binWidth Hz.
  const analysis::SignalArray& levels;
  double binWidth;
  // The spectral maximum's line, above the plot.
  std::string summaryLine;
  // The bins the distortion analysis marked, in its order, and its line; empty when it did not
  // run.
  std::vector<std::int32_t> distortionBins;
  std::optional<std::string> distortionLine;
  SpectrumView view;
  // The row of the measured bin's readout.
  int measuredReadoutTop;
  // The band's colour, on which the texts stand.
  TColor background;
};

// Fills the upper band of the canvas with the background.
void ClearSpectrumArea(TCanvas& canvas, TColor background);

// Clears the band and draws the plot with its readouts.
void PlotSpectrum(TCanvas& canvas, const SpectrumPlotData& plot);
