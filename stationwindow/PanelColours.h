// The colours of the verdict panel, one per ending, as 0xRRGGBB: green and red for a unit's
// verdict, and colours of their own for what is no verdict, so that neither reads as a FAIL from
// across the line. White text on each is at least 4.5:1.
#pragma once

#include <cstdint>

#include "stationwindow/VerdictView.h"

namespace stationwindow {

inline constexpr std::uint32_t WaitingColour = 0x37474F;       // slate
inline constexpr std::uint32_t PassColour = 0x1B7F2A;          // green
inline constexpr std::uint32_t FailColour = 0xC62828;          // red
inline constexpr std::uint32_t AbortedColour = 0x5D4037;       // brown
inline constexpr std::uint32_t StationErrorColour = 0x6A1B9A;  // purple

constexpr std::uint32_t PanelColour(PanelKind kind) {
  switch (kind) {
    case PanelKind::Waiting:
      return WaitingColour;
    case PanelKind::Pass:
      return PassColour;
    case PanelKind::Fail:
      return FailColour;
    case PanelKind::Aborted:
      return AbortedColour;
    case PanelKind::StationError:
      return StationErrorColour;
  }
  return WaitingColour;
}

}  // namespace stationwindow
