// `quorva-measure serve` started by a test on a free port of the loopback address, as a person
// starts it, and ended by SIGTERM unless the test ends it otherwise.
#pragma once

#include <memory>
#include <string>

#include "tests/store/ChildProcess.h"

class ServeProcess {
 public:
  explicit ServeProcess(const std::string& store);
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  int Port() const { return port_; }
  // http://127.0.0.1:PORT
  std::string Origin() const;
  // The line the server printed once it listened.
  const std::string& Announcement() const { return announcement_; }
  // Sends the signal and waits for the end: the exit code.
  int End(int signal);

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string announcement_;
  int port_ = 0;
  bool ended_ = false;
};
