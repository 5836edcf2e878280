// The spectrum plot in the upper band: the readout lines, white ticks on the bins the distortion
// analysis used, a red frame and grid with level and frequency labels, a bar per bin from the
// position of StartBar with SpecZoom, and the marker and readout of the bin chosen with BinBar.
#pragma once

// Fills the upper band of the client area with the form's colour.
void ClearSpectrumArea();

// Clears the band, shows the navigation controls, runs the analysis of Spectrum and draws the
// plot with its readouts. Reads TimeAmp as the time plot last stored it.
void PlotSpectrum();
