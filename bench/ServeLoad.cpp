// The line's server under load on the loopback address: `quorva-measure serve` started on a
// store, CLIENTS clients asking for its pages (the overview, the units, each unit, each point
// with and without a baseline, each run's report, the checks, the style) as fast as they are
// answered for SECONDS, and what a line wants of it: no error, the latencies' 50th and 99th
// percentiles, and the server's resident memory flat from the first seconds to the last. A plain
// program, not in the test command (see README.md):
//   serve_load_bench QUORVA_MEASURE STORE [CLIENTS [SECONDS]]
// Exit 0 when every request was answered 200 and the memory grew by less than a tenth.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DefaultClients = 50;
constexpr int DefaultSeconds = 30;
// The memory is read once every thread of the server has answered pages for a while (its
// allocator's arenas are then as large as they get), and at the end.
constexpr auto WarmUp = std::chrono::seconds(10);
constexpr double MostGrowth = 0.10;
constexpr int NinetyNine = 99;
constexpr int Fifty = 50;

struct Server {
  pid_t pid = -1;
  int port = 0;
};

Server Start(const std::string& program, const std::string& store) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<std::string> words = {program, "serve", "--store", store, "--listen", "127.0.0.1:0"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Server server;
  if (posix_spawn(&server.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    return {};
  close(pipeEnds[1]);
  std::string line;
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipeEnds[0]);
  const std::size_t at = line.rfind(':');
  if (at != std::string::npos) server.port = std::atoi(line.c_str() + at + 1);
  return server;
}

long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Every page the overview and the units' pages link to, and the pages without links to them.
std::vector<std::string> Pages(httplib::Client& client) {
  std::set<std::string> pages = {"/", "/units", "/calibrations", "/style.css"};
  const std::regex href(R"(href="(/[^"#]*)\")");
  for (const std::string& from : {std::string("/"), std::string("/units")}) {
    const auto reply = client.Get(from.c_str());
    if (!reply) continue;
    for (auto it = std::sregex_iterator(reply->body.begin(), reply->body.end(), href);
         it != std::sregex_iterator(); ++it) {
      std::string target = std::regex_replace((*it)[1].str(), std::regex("&amp;"), "&");
      pages.insert(target);
      if (target.starts_with("/point?")) pages.insert(target + "&baseline=10");
      if (target.starts_with("/unit?")) {
        const auto unit = client.Get(target.c_str());
        if (!unit) continue;
        for (auto run = std::sregex_iterator(unit->body.begin(), unit->body.end(), href);
             run != std::sregex_iterator(); ++run)
          if ((*run)[1].str().starts_with("/run?")) pages.insert((*run)[1].str());
      }
    }
  }
  return {pages.begin(), pages.end()};
}

double Percentile(std::vector<double>& sorted, int percent) {
  if (sorted.empty()) return 0.0;
  const std::size_t rank = (sorted.size() - 1) * static_cast<std::size_t>(percent) / 100;
  return sorted[rank];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: serve_load_bench QUORVA_MEASURE STORE [CLIENTS [SECONDS]]\n";
    return 2;
  }
  const int clients = argc > 3 ? std::atoi(argv[3]) : DefaultClients;
  const int seconds = argc > 4 ? std::atoi(argv[4]) : DefaultSeconds;
  const Server server = Start(argv[1], argv[2]);
  if (server.port <= 0) {
    std::cerr << "the server did not start\n";
    return 1;
  }
  httplib::Client probe("127.0.0.1", server.port);
  const std::vector<std::string> pages = Pages(probe);

  std::atomic<long> errors{0};
  std::mutex merge;
  std::vector<double> latencies;
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(seconds);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.port);
      client.set_keep_alive(true);
      std::vector<double> mine;
      for (std::size_t i = static_cast<std::size_t>(c); Clock::now() < end; ++i) {
        const std::string& page = pages[i % pages.size()];
        const Clock::time_point asked = Clock::now();
        const auto reply = client.Get(page.c_str());
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        if (!reply || reply->status != 200) ++errors;
      }
      const std::lock_guard<std::mutex> lock(merge);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  std::this_thread::sleep_until(start + WarmUp);
  const long before = ResidentKilobytes(server.pid);
  for (std::thread& t : threads) t.join();
  const long after = ResidentKilobytes(server.pid);
  kill(server.pid, SIGTERM);
  int status = 0;
  waitpid(server.pid, &status, 0);

  std::sort(latencies.begin(), latencies.end());
  std::printf("pages: %zu, clients: %d, seconds: %d\n", pages.size(), clients, seconds);
  std::printf("requests: %zu (%.0f per second), errors: %ld\n", latencies.size(),
              static_cast<double>(latencies.size()) / seconds, errors.load());
  std::printf("latency ms: p50 %.1f, p99 %.1f, max %.1f\n", Percentile(latencies, Fifty),
              Percentile(latencies, NinetyNine), latencies.empty() ? 0.0 : latencies.back());
  std::printf("server resident memory: %ld kB after %lld s, %ld kB at the end\n", before,
              static_cast<long long>(WarmUp.count()), after);
  const bool flat = after <= before + static_cast<long>(static_cast<double>(before) * MostGrowth);
  return errors == 0 && flat ? 0 : 1;
}
