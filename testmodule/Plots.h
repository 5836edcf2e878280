// The plots with the design's names, as the form draws them: each shows or hides the form's
// navigation controls, hands the drawing layer what the plot shows (the program's state and the
// positions of the form's scroll bars) and draws on the form's canvas. None of them writes
// program state: the data and the mode are set where they change.
#pragma once

// Fills the upper band of the client area with the form's colour.
void ClearSpectrumArea();

// Shows the navigation controls, runs the analysis of Spectrum (the readout reads TimeAmp) and
// draws the spectrum plot from the positions of StartBar and BinBar with SpecZoom.
void PlotSpectrum();

// Fills the client area from the time plot's top to the bottom with the form's colour; child
// controls are not painted over.
void ClearLowerArea();

// Clears the lower area and draws the time plot of RecordedSamples, scaled by TimeAmp, from the
// position of TimeBar with TimeZoom and TimePlotMode.
void DrawTimePlot();

// Hides the navigation controls of the recording display and draws the result plot of
// SweepResults with ResultPlotScale, without erasing first.
void DrawSweepPlot();
