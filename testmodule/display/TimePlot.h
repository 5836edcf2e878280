// The time plot in the strip below the spectrum: the plotted microphone's samples as recorded,
// one point per sample (Standard) or per ten samples (Compressed), in a red frame with its zero
// line, and a caption with the start time and the window's length.
#pragma once

// Fills the client area from the time plot's top to the bottom with the form's colour; child
// controls are not painted over.
void ClearLowerArea();

// Clears the lower area and draws the time plot of RecordedSamples from the position of TimeBar
// with TimeZoom and TimePlotMode; stores the samples' peak in TimeAmp.
void DrawTimePlot();
