// A stand-in for the pause, put in place for the lifetime of the object.
#pragma once

#include <vector>

// Records every pause and returns at once.
class VirtualClock {
 public:
  VirtualClock();
  ~VirtualClock();
  const std::vector<int>& Pauses() const { return pauses_; }
  int Elapsed() const;

 private:
  std::vector<int> pauses_;
};
