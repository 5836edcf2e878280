// A process that only sleeps: the reference startup_bench sets quorva-measure's commands beside.
// It sleeps the milliseconds of its one argument and exits, and maps nothing but the C library
// (linked --as-needed), so that what a command takes beyond it is the command's own start, work
// and end.
#include <cstdlib>
#include <ctime>

namespace {

constexpr long MsPerSecond = 1000;
constexpr long NanosecondsPerMs = 1000000;

}  // namespace

int main(int argc, char** argv) {
  const long ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  timespec wait{ms / MsPerSecond, (ms % MsPerSecond) * NanosecondsPerMs};
  while (nanosleep(&wait, &wait) != 0) {
  }
  return 0;
}
