// The device libraries' program-file reader on any first bytes of a file: no fault, and a program
// only for a first line that is exactly one of the magic lines (ended by LF, CR LF or the end).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "quorvadll/ProgramFile.h"

namespace {

bool FirstLineIs(std::string_view head, std::string_view magic) {
  if (!head.starts_with(magic)) return false;
  const std::string_view rest = head.substr(magic.size());
  return rest.empty() || rest.starts_with('\n') || rest.starts_with("\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head = fuzz::Text(data, size);
  const quorva_dll::Program program = quorva_dll::ProgramOfFileHead(head);
  const std::string_view decisive = head.substr(0, quorva_dll::ProgramFileHeadBytes);
  const quorva_dll::Program expected =
      FirstLineIs(decisive, quorva_dll::CalibrationProgramMagic) ? quorva_dll::Program::Calibration
      : FirstLineIs(decisive, quorva_dll::BandPassProgramMagic)  ? quorva_dll::Program::BandPass
                                                                 : quorva_dll::Program::None;
  fuzz::Check(program == expected, "a program only for its exact magic first line");
  return 0;
}
