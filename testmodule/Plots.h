// The plots with the design's names, as the form draws them: each shows or hides the form's
// navigation controls, hands the drawing layer what the plot shows (the program's state and the
// positions of the form's scroll bars) and draws on the form's canvas. Drawing writes no program
// state: TimeAmp, MicSensitivity and DisplayMode are set where the data and the mode change;
// only the analysis that PlotSpectrum runs works in SortedSpectrum, where the design keeps it.
#pragma once

// Shows the navigation controls, runs the analysis of Spectrum (the readout reads TimeAmp) and
// draws the spectrum plot from the positions of StartBar and BinBar with SpecZoom; the plot
// clears its band first (ClearSpectrumArea).
void PlotSpectrum();

// Clears the lower area (ClearLowerArea; child controls are not painted over) and draws the time
// plot of RecordedSamples, scaled by TimeAmp, from the position of TimeBar with TimeZoom and
// TimePlotMode.
void DrawTimePlot();

// Hides the navigation controls of the recording display and draws the result plot of
// SweepResults with ResultPlotScale, without erasing first.
void DrawSweepPlot();
