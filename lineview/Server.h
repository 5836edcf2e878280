// The line's pages over HTTP, read-only, on cpp-httplib (Debian's libcpp-httplib-dev: a
// well-kept server, so that no request is parsed by hand here). Only GET and HEAD; request
// lines, headers and bodies bounded; slow clients timed out; every reply with a content
// security policy that forbids scripts and anything from elsewhere. The server's threads share a
// few connections to the store, each answering one request at a time.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace httplib {
class Server;
}

namespace lineview {

// Where the server listens: the loopback address unless told otherwise.
struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: a free port the system picks
};
inline constexpr int MostPort = 65535;

// "HOST:PORT", "[IPv6]:PORT"; empty when the text is neither or the port is outside 0-65535.
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

// Bounds of what a client may send, and how long it may take.
inline constexpr std::size_t MostTargetBytes = 2048;  // path and query
inline constexpr std::size_t MostHeaders = 64;
inline constexpr int ReadTimeoutSeconds = 5;
inline constexpr int WriteTimeoutSeconds = 5;
inline constexpr int KeepAliveSeconds = 5;
// A connection holds its thread while it is kept alive: enough for a line's browsers and a wall
// display or two; more wait for one.
inline constexpr std::size_t ServerThreads = 64;
// The store's connections: as many pages made at once.
inline constexpr std::size_t StoreConnections = 4;

class PageServer {
 public:
  // The connections to one store, opened read-only (at least one).
  explicit PageServer(std::vector<std::unique_ptr<store::ResultsStore>> stores);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Binds the address; returns the port bound, or throws std::runtime_error saying why not.
  int Bind(const ListenAddress& address);
  // Serves until Stop(); from the thread that will wait on it.
  void Serve();
  // From any thread: ends Serve once the requests being answered are.
  void Stop();

 private:
  // A connection no other request uses, until the request is answered.
  class Borrowed;
  std::vector<std::unique_ptr<store::ResultsStore>> stores_;
  std::vector<store::ResultsStore*> idle_;
  std::mutex idleUse_;
  std::condition_variable returned_;
  std::unique_ptr<httplib::Server> http_;
};

}  // namespace lineview
