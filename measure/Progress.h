// A progress line on standard error, rewritten in place, shown only when standard error is a
// terminal: a script that reads it gets no progress text.
#pragma once

#include <string>

namespace measure {

class ProgressLine {
 public:
  ProgressLine();
  // Clears the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const std::string& text);

 private:
  bool terminal_;
  std::string::size_type shown_ = 0;
};

}  // namespace measure
