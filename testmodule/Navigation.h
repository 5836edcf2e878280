// The navigation of the recording display: the zoom steps of the "+" and "-" buttons and of a
// drag on the spectrum, and the area that takes the mouse. The handlers are the form's.
#pragma once

#include <cstdint>

// SpecZoom and TimeZoom stay within these.
inline constexpr std::int32_t LowestZoom = 1;
inline constexpr std::int32_t HighestZoom = 40;
// A drag to the right zooms in to at least this.
inline constexpr std::int32_t DragZoomFloor = 10;
// A release counts as a drag when it lies more than this many bins from the press.
inline constexpr std::int32_t DragThresholdBins = 10;

// Twice the zoom, at most HighestZoom.
std::int32_t ZoomedIn(std::int32_t zoom);
// Half the zoom rounded halves to even, at least LowestZoom.
std::int32_t ZoomedOut(std::int32_t zoom);
// DragZoomFloor below it, twice the zoom from it on; at most HighestZoom.
std::int32_t DragZoomedIn(std::int32_t zoom);
// The bin halfway along a drag from `from` to `to`: from + round((to - from) / 2).
std::int32_t MiddleOfDrag(std::int32_t from, std::int32_t to);

// The open rectangle over the spectrum plot where a press and a release act.
bool InSpectrumArea(int x, int y);
