#include "lineview/Server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <stdexcept>

#include "lineview/PageLayout.h"
#include "lineview/PageRoutes.h"

namespace lineview {

namespace {

constexpr int BadRequest = 400;
constexpr int MethodNotAllowed = 405;
constexpr int UriTooLong = 414;
constexpr int HeadersTooLarge = 431;
constexpr int Unavailable = 503;
constexpr const char* HtmlType = "text/html; charset=utf-8";
// What a reply may be kept or shown in: nowhere but this server's own pages, never cached.
const httplib::Headers SafeHeaders = {{"X-Content-Type-Options", "nosniff"},
                                      {"Referrer-Policy", "no-referrer"},
                                      {"X-Frame-Options", "DENY"},
                                      {"Cache-Control", "no-store"}};
constexpr const char* PolicyHeader = "Content-Security-Policy";
// Frames are forbidden by the header alone: a meta element cannot say it.
constexpr const char* NoFrames = "; frame-ancestors 'none'";

void Answer(httplib::Response& response, int status, const std::string& body,
            const std::string& type, const std::string& policy) {
  response.status = status;
  response.headers.erase(PolicyHeader);
  response.set_header(PolicyHeader, policy + NoFrames);
  response.set_content(body, type.c_str());
}

void AnswerProblem(httplib::Response& response, int status, const std::string& title,
                   const std::string& reason) {
  Answer(response, status, ProblemPage(ServerLinks(), title, reason), HtmlType, PagePolicy);
}

// The library reads "a=b=c" as a = c: such a query is refused rather than read otherwise than
// it was written.
bool AmbiguousQuery(const std::string& target) {
  const std::size_t query = target.find('?');
  if (query == std::string::npos) return false;
  std::size_t equals = 0;
  for (std::size_t i = query + 1; i < target.size(); ++i) {
    if (target[i] == '&') equals = 0;
    if (target[i] == '=' && ++equals > 1) return true;
  }
  return false;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;  // an IPv6 address is written in brackets
  }
  const std::string port = text.substr(colon + 1);
  int value = -1;
  const auto result = std::from_chars(port.data(), port.data() + port.size(), value);
  if (port.empty() || result.ec != std::errc() || result.ptr != port.data() + port.size() ||
      value < 0 || value > MostPort)
    return std::nullopt;
  return ListenAddress{host, value};
}

class PageServer::Borrowed {
 public:
  explicit Borrowed(PageServer& server) : server_(server) {
    std::unique_lock<std::mutex> lock(server_.idleUse_);
    server_.returned_.wait(lock, [&] { return !server_.idle_.empty(); });
    store_ = server_.idle_.back();
    server_.idle_.pop_back();
  }
  ~Borrowed() {
    {
      const std::lock_guard<std::mutex> lock(server_.idleUse_);
      server_.idle_.push_back(store_);
    }
    server_.returned_.notify_one();
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  store::ResultsStore& Store() { return *store_; }

 private:
  PageServer& server_;
  store::ResultsStore* store_ = nullptr;
};

PageServer::PageServer(std::vector<std::unique_ptr<store::ResultsStore>> stores)
    : stores_(std::move(stores)), http_(std::make_unique<httplib::Server>()) {
  for (const auto& store : stores_) idle_.push_back(store.get());
  httplib::Server& http = *http_;
  http.new_task_queue = [] { return new httplib::ThreadPool(ServerThreads); };
  http.set_read_timeout(ReadTimeoutSeconds, 0);
  http.set_write_timeout(WriteTimeoutSeconds, 0);
  http.set_keep_alive_timeout(KeepAliveSeconds);
  // The address may be taken again at once after a server ends (its connections in TIME_WAIT),
  // but never shared with a server that listens on it now: the library's default would let a
  // second one take half of the requests (SO_REUSEPORT).
  http.set_socket_options([](socket_t socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  // A reply goes out whole at once: no wait for the client's acknowledgement of its head.
  http.set_tcp_nodelay(true);
  // A page is asked for with no body.
  http.set_payload_max_length(0);
  http.set_default_headers(SafeHeaders);
  http.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.method != "GET" && request.method != "HEAD") {
      response.set_header("Allow", "GET, HEAD");
      AnswerProblem(response, MethodNotAllowed, "Method not allowed",
                    "The pages are read-only: only GET and HEAD.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (request.target.size() > MostTargetBytes) {
      AnswerProblem(response, UriTooLong, "Request too long", "The path and query are too long.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (AmbiguousQuery(request.target)) {
      AnswerProblem(response, BadRequest, "Bad request",
                    "A parameter's value holds '=': write it as %3D.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (request.headers.size() > MostHeaders) {
      AnswerProblem(response, HeadersTooLarge, "Too many headers",
                    "The request has too many headers.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    PageReply reply;
    {
      Borrowed store(*this);
      reply = ReplyTo(store.Store(), request.path, {request.params.begin(), request.params.end()});
    }
    Answer(response, reply.status, reply.body, reply.contentType, reply.policy);
  });
  // What the library refuses itself (a malformed request, a body), with a short page too.
  http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty())
      AnswerProblem(response, response.status, "Refused", "The request cannot be answered.");
  });
  http.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
        // The client learns no more than that: the store's message names where it lies.
        static_cast<void>(failure);
        AnswerProblem(response, Unavailable, "Unavailable", "The results store cannot be read.");
      });
}

PageServer::~PageServer() = default;

int PageServer::Bind(const ListenAddress& address) {
  const int port = address.port == 0
                       ? http_->bind_to_any_port(address.host)
                       : (http_->bind_to_port(address.host, address.port) ? address.port : -1);
  if (port < 0)
    throw std::runtime_error("cannot listen on " + address.host + ":" +
                             std::to_string(address.port));
  return port;
}

void PageServer::Serve() { http_->listen_after_bind(); }

void PageServer::Stop() { http_->stop(); }

}  // namespace lineview
