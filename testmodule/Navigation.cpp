#include "testmodule/Navigation.h"

#include <algorithm>
#include <cstdint>

#include "conversions/Conversions.h"
#include "testmodule/Plots.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/display/PlotGeometry.h"

namespace {

// The spectrum area's open bounds.
constexpr int AreaLeft = 10, AreaRight = 450, AreaTop = 50, AreaBottom = SpectrumBandBottom;

}  // namespace

std::int32_t ZoomedIn(std::int32_t zoom) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(2 * std::int64_t{zoom}, HighestZoom));
}

std::int32_t ZoomedOut(std::int32_t zoom) {
  return std::max(conversions::RoundToInt(zoom / 2.0), LowestZoom);
}

std::int32_t DragZoomedIn(std::int32_t zoom) {
  return zoom < DragZoomFloor ? DragZoomFloor : ZoomedIn(zoom);
}

std::int32_t MiddleOfDrag(std::int32_t from, std::int32_t to) {
  return from + conversions::RoundToInt((std::int64_t{to} - from) / 2.0);
}

bool InSpectrumArea(int x, int y) {
  return AreaLeft < x && x < AreaRight && AreaTop < y && y < AreaBottom;
}

void TZidodORE::FormPaint() {
  switch (DisplayMode) {
    case DisplayedResult::Recording:
      // The time plot's strip first, then the spectrum's band, each clearing its own.
      DrawTimePlot();
      PlotSpectrum();
      break;
    case DisplayedResult::SweepResult:
      DrawSweepPlot();
      break;
    default:
      break;
  }
}

void TZidodORE::Button8Click() {
  SpecZoom = ZoomedIn(SpecZoom);
  Refresh();
}

void TZidodORE::Button9Click() {
  SpecZoom = ZoomedOut(SpecZoom);
  Refresh();
}

void TZidodORE::Button10Click() {
  TimeZoom = ZoomedIn(TimeZoom);
  Refresh();
}

void TZidodORE::Button11Click() {
  TimeZoom = ZoomedOut(TimeZoom);
  Refresh();
}

// The plots read the bars' positions when they draw.
void TZidodORE::StartBarChange() { Refresh(); }
void TZidodORE::BinBarChange() { Refresh(); }
void TZidodORE::TimeBarChange() { Refresh(); }

void TZidodORE::FormMouseDown(int X, int Y) {
  if (!InSpectrumArea(X, Y)) return;
  const std::int32_t bin = BinUnderCursor(X, SpecZoom, StartBar.Position());
  DragStartBin = bin;
  BinBar.SetPosition(bin);
  Refresh();
}

void TZidodORE::FormMouseUp(int X, int Y) {
  if (!InSpectrumArea(X, Y)) return;
  const std::int32_t bin = BinUnderCursor(X, SpecZoom, StartBar.Position());
  if (std::int64_t{bin} > std::int64_t{DragStartBin} + DragThresholdBins) {
    // Dragged to the right: the dragged range fills the plot from its left edge.
    BinBar.SetPosition(MiddleOfDrag(DragStartBin, bin));
    StartBar.SetPosition(DragStartBin);
    SpecZoom = DragZoomedIn(SpecZoom);
    Refresh();
  } else if (std::int64_t{bin} < std::int64_t{DragStartBin} - DragThresholdBins) {
    // Dragged to the left: zoom out around the released bin.
    BinBar.SetPosition(bin);
    SpecZoom = ZoomedOut(SpecZoom);
    Refresh();
  }
}
