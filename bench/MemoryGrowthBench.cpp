// Memory over a working day: the test module's window on the offscreen platform with the
// simulated device, in virtual time (no pause waits), over 10,000 recordings made with "Record"
// and over 100 multifrequency sweeps. After a warm-up it reports how much the resident set (RSS)
// and the heap in use grew per recording and per sweep: the slope of a least-squares line
// through the samples, so that one-off growth and the allocator's steps weigh little. The goal
// is 0 beyond the allocator's noise.
//
//   memory_growth_bench [recordings [sweeps]]
#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/System.h"
#include "testmodule/QuorvaTest1.h"

namespace {

constexpr long DefaultRecordings = 10000;
constexpr long DefaultSweeps = 100;
// Before the counting starts: caches, pools and the toolkit's first allocations fill up.
constexpr long WarmUpRecordings = 200;
constexpr long WarmUpSweeps = 5;
// Samples per run, evenly spaced.
constexpr long Samples = 50;
constexpr double BytesPerKiB = 1024.0;

struct Memory {
  double rss = 0;   // bytes
  double heap = 0;  // bytes in use by malloc, or 0 where it does not say
};

Memory Now() {
  Memory memory;
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (statm >> pages >> resident) memory.rss = static_cast<double>(resident) * sysconf(_SC_PAGESIZE);
#if defined(__GLIBC__)
  memory.heap = static_cast<double>(mallinfo2().uordblks);
#endif
  return memory;
}

// The slope of the least-squares line through (i, values[i]).
double Slope(const std::vector<double>& values) {
  const double n = static_cast<double>(values.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double x = static_cast<double>(i);
    sx += x;
    sy += values[i];
    sxx += x * x;
    sxy += x * values[i];
  }
  const double d = n * sxx - sx * sx;
  return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

struct Growth {
  double rssPerRun = 0;
  double heapPerRun = 0;
  Memory first, last;
};

// Runs `run` warmUp times, then `count` times, sampling the memory evenly.
Growth Measure(long warmUp, long count, const std::function<void()>& run) {
  for (long i = 0; i < warmUp; ++i) run();
  const long every = count >= Samples ? count / Samples : 1;
  std::vector<double> rss, heap;
  Growth growth;
  growth.first = Now();
  for (long i = 0; i < count; ++i) {
    if (i % every == 0) {
      const Memory memory = Now();
      rss.push_back(memory.rss);
      heap.push_back(memory.heap);
    }
    run();
  }
  growth.last = Now();
  rss.push_back(growth.last.rss);
  heap.push_back(growth.last.heap);
  growth.rssPerRun = Slope(rss) / static_cast<double>(every);
  growth.heapPerRun = Slope(heap) / static_cast<double>(every);
  return growth;
}

void Report(const char* what, long count, const Growth& growth) {
  std::printf("%-10s %6ld  RSS %8.1f -> %8.1f KiB, %8.1f bytes per %s;  heap %8.1f -> %8.1f KiB, "
              "%8.1f bytes per %s\n",
              what, count, growth.first.rss / BytesPerKiB, growth.last.rss / BytesPerKiB,
              growth.rssPerRun, what, growth.first.heap / BytesPerKiB,
              growth.last.heap / BytesPerKiB, growth.heapPerRun, what);
}

long Argument(int argc, char** argv, int index, long fallback) {
  return argc > index ? std::strtol(argv[index], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  const long recordings = Argument(argc, argv, 1, DefaultRecordings);
  const long sweeps = Argument(argc, argv, 2, DefaultSweeps);
  // The window loads the calibration program from the working folder: the one beside this
  // program, from wherever it is started.
  std::filesystem::current_path(platform::ProgramFolder());
  TApplication application(argc, argv, "QuorvaTest");
  // Virtual time; and a box would wait for a click, so each one is counted instead.
  platform::SetSleepHandler([](int) {});
  long boxes = 0;
  platform::SetMessageBoxHandler([&](const std::string&) { ++boxes; });

  auto form = CreateForm<TZidodORE>();
  form->ShowForm();
  Application().ProcessMessages();
  form->Edit2.SetText("80");

  // "Record" with channel 1 on, and what the event loop does after it.
  const Growth perRecording = Measure(WarmUpRecordings, recordings, [&] {
    form->CheckBox1.SetChecked(true);
    form->Button3.Click();
    Application().ProcessMessages();
  });
  // The sweep switches its channel off at its end; it is checked again for the next.
  const Growth perSweep = Measure(WarmUpSweeps, sweeps, [&] {
    form->CheckBox1.SetChecked(true);
    form->Button4.Click();
    Application().ProcessMessages();
  });

  Report("recording", recordings, perRecording);
  Report("sweep", sweeps, perSweep);
  if (boxes > 0) {
    std::printf("%ld message boxes: the device did not record\n", boxes);
    return 1;
  }
  form->Close();
  return 0;
}
