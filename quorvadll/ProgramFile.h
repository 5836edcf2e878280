// The DSP program files of our device libraries: a text file whose first line names the program
// (the line's wording, from the simulator that first read them, is kept so that every shipped
// file stays valid); the rest of the file is description and is not read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "quorvadll/Program.h"

namespace quorva_dll {

inline constexpr std::string_view CalibrationProgramMagic =
    "QUORVADLL simulator program: calibration";
inline constexpr std::string_view BandPassProgramMagic = "QUORVADLL simulator program: band-pass";

// How many bytes of a file decide its program: the longer magic line and a CR LF.
inline constexpr std::size_t ProgramFileHeadBytes =
    std::max(CalibrationProgramMagic.size(), BandPassProgramMagic.size()) + 2;

// The program a file starting with `head` holds: its first line without its end (LF or CR LF),
// taken from at most ProgramFileHeadBytes bytes, must be one of the magic lines.
Program ProgramOfFileHead(std::string_view head);

// The program in the file at `path` (bytes of the system's 8-bit code page); Program::None when
// the path names no regular file (links followed), the file cannot be read or is not a
// program file. A FIFO, a device or a folder is never opened for reading, so no such path
// can stall the call.
Program ReadProgramFile(std::string_view path);

}  // namespace quorva_dll
