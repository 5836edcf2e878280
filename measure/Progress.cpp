/*
 * Rewrites one line of standard error in place, remembering the length of the last text so that a
 * shorter one can blank out the rest.
 */
#include "measure/Progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace measure {

namespace {

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace

ProgressLine::ProgressLine() : terminal_(StandardErrorIsTerminal()) {}

ProgressLine::~ProgressLine() { Show(""); }

void ProgressLine::Show(const std::string& text) {
  if (!terminal_) return;
  // Blanks over what is left of a longer line before.
  const std::string line = text + std::string(shown_ > text.size() ? shown_ - text.size() : 0, ' ');
  // After 12 characters, a text of 8 is padded with 4 blanks; writing it again leaves the cursor
  // at its end.
  std::fprintf(stderr, "\r%s\r%s", line.c_str(), text.c_str());
  std::fflush(stderr);
  shown_ = text.size();
}

}  // namespace measure
