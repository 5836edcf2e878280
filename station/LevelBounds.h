// How large a sound level, a level's limit or a difference of levels may be anywhere in the
// station's files and pictures.
#pragma once

namespace station {

// In dB: well beyond any level a device measures, and small enough that everything computed or
// drawn of such a value stays finite and bounded.
inline constexpr double MostLevelDb = 1000.0;

}  // namespace station
