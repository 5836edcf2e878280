// The simulator's DSP program files: a text file whose first line names the simulator and the
// program; the rest of the file is description and is not read.
#pragma once

#include <string_view>

#include "simulator/SimulatorControl.h"

namespace quorva_sim {

inline constexpr std::string_view CalibrationProgramMagic =
    "QUORVADLL simulator program: calibration";
inline constexpr std::string_view BandPassProgramMagic = "QUORVADLL simulator program: band-pass";

// The program in the file at `path` (bytes of the system's 8-bit code page); Program::None when
// the file does not exist, cannot be read or is not a simulator program.
Program ReadProgramFile(std::string_view path);

}  // namespace quorva_sim
