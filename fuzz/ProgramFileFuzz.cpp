// The simulator's program-file reader on any first bytes of a file: no fault, and a program
// only for a first line that is exactly one of the magic lines (ended by LF, CR LF or the end).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "simulator/ProgramFile.h"

namespace {

bool FirstLineIs(std::string_view head, std::string_view magic) {
  if (!head.starts_with(magic)) return false;
  const std::string_view rest = head.substr(magic.size());
  return rest.empty() || rest.starts_with('\n') || rest.starts_with("\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head = fuzz::Text(data, size);
  const quorva_sim::Program program = quorva_sim::ProgramOfFileHead(head);
  const std::string_view decisive = head.substr(0, quorva_sim::ProgramFileHeadBytes);
  const quorva_sim::Program expected =
      FirstLineIs(decisive, quorva_sim::CalibrationProgramMagic) ? quorva_sim::Program::Calibration
      : FirstLineIs(decisive, quorva_sim::BandPassProgramMagic)  ? quorva_sim::Program::BandPass
                                                                 : quorva_sim::Program::None;
  fuzz::Check(program == expected, "a program only for its exact magic first line");
  return 0;
}
