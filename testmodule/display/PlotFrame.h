// The red frame and grid that the spectrum plot and the sweep's result plot share.
#pragma once

#include "platform/Canvas.h"

struct PlotFrame {
  int left = 0, top = 0, right = 0, bottom = 0;
  // Horizontal grid lines, the first on the frame's top, each gridSpacing below the one before.
  int gridLeft = 0, gridRight = 0, gridLines = 0, gridSpacing = 0;
};

// In red: the frame's top, bottom, left and right side in that order, then the grid lines from
// the top down, from gridLeft to gridRight.
void DrawFrameAndGrid(TCanvas& canvas, const PlotFrame& frame);
