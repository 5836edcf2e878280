// The keys of the station's window, which every control and message names as it binds them: an
// operator works it by keyboard (and a scanner, which types) alone.
#pragma once

namespace stationwindow {

inline constexpr const char* StationWindowTitle = "Quorva Station";

inline constexpr const char* AbortKey = "Esc";
inline constexpr const char* ChangeOperatorKey = "F2";
inline constexpr const char* CalibratorCheckKey = "F6";
inline constexpr const char* NewShiftKey = "F8";

}  // namespace stationwindow
