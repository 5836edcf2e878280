/*
 * Starts the server on port 0, so that the system picks a free one, and reads that port from the
 * line it prints; without an address there it stays 0. End sets a flag that keeps the destructor
 * from signalling again.
 */
#include "tests/lineview/ServeProcess.h"

#include <signal.h>

ServeProcess::ServeProcess(const std::string& store)
    : process_(std::make_unique<ChildProcess>(
          HelperProgram("quorva-measure"),
          std::vector<std::string>{"serve", "--store", store, "--listen", "127.0.0.1:0"})) {
  announcement_ = process_->ReadLine();
  const std::string scheme = "http://127.0.0.1:";
  const std::size_t at = announcement_.find(scheme);
  if (at != std::string::npos) port_ = std::stoi(announcement_.substr(at + scheme.size()));
}

ServeProcess::~ServeProcess() {
  if (!ended_) End(SIGTERM);
}

std::string ServeProcess::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

int ServeProcess::End(int signal) {
  ended_ = true;
  process_->Kill(signal);
  return process_->Wait();
}
