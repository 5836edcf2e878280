/*
 * Strokes a plot's four sides and then its evenly spaced horizontal lines, leaving the canvas's
 * pen red, so whatever is drawn next in another colour must set the pen first.
 */
#include "testmodule/display/PlotFrame.h"

#include "testmodule/display/Lines.h"

void DrawFrameAndGrid(TCanvas& canvas, const PlotFrame& frame) {
  canvas.Pen.color = clRed;
  DrawLine(canvas, frame.left, frame.top, frame.right, frame.top);
  DrawLine(canvas, frame.left, frame.bottom, frame.right, frame.bottom);
  DrawLine(canvas, frame.left, frame.top, frame.left, frame.bottom);
  DrawLine(canvas, frame.right, frame.top, frame.right, frame.bottom);
  for (int k = 0; k < frame.gridLines; ++k) {
    const int y = frame.top + frame.gridSpacing * k;
    DrawLine(canvas, frame.gridLeft, y, frame.gridRight, y);
  }
}
