#include "simulator/ProgramFile.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace quorva_sim {
namespace {

// The first line without its end (LF or CR LF); only as many bytes as a magic line can hold are
// read, so any file, however large, costs a few bytes.
std::string FirstLine(std::ifstream& file) {
  const std::size_t longest = std::max(CalibrationProgramMagic.size(), BandPassProgramMagic.size());
  std::string head(longest + 2, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t end = head.find('\n');
  if (end == std::string::npos) return head;
  head.resize(end);
  if (!head.empty() && head.back() == '\r') head.pop_back();
  return head;
}

}  // namespace

Program ReadProgramFile(std::string_view path) {
  // A zero byte would end the name early and name another file.
  if (path.empty() || path.find('\0') != std::string_view::npos) return Program::None;
  std::ifstream file(std::string(path), std::ios::binary);
  if (!file) return Program::None;
  const std::string line = FirstLine(file);
  if (line == CalibrationProgramMagic) return Program::Calibration;
  if (line == BandPassProgramMagic) return Program::BandPass;
  return Program::None;
}

}  // namespace quorva_sim
