/*
 * Patches JACK ports through a short-lived second client, whose closing leaves the connections in
 * place because they belong to the ports joined.
 */
#include "soundcard/JackConnections.h"

#include <jack/jack.h>

#include <cerrno>

#include "soundcard/AudioStream.h"

namespace quorva_soundcard {
namespace {

// With own client "bench", "out_1" becomes "bench:out_1", while "system:capture_1" already names
// its client and stays as it is.
std::string FullPortName(const std::string& ownClient, const std::string& port) {
  return port.find(':') == std::string::npos ? ownClient + ":" + port : port;
}

}  // namespace

void ConnectJackPorts(const std::string& ownClient,
                      const std::vector<std::pair<std::string, std::string>>& connections) {
  jack_status_t status{};
  // A client of its own for the patching alone; it never starts a server.
  jack_client_t* patch =
      jack_client_open((ownClient + "-patch").c_str(), JackNoStartServer, &status);
  if (patch == nullptr) {
    throw StreamError("cannot reach the JACK server to connect ports (status " +
                      std::to_string(static_cast<int>(status)) + ")");
  }
  for (const auto& [from, to] : connections) {
    const std::string source = FullPortName(ownClient, from);
    const std::string destination = FullPortName(ownClient, to);
    const int result = jack_connect(patch, source.c_str(), destination.c_str());
    // EEXIST means the ports are already connected, which is the state wanted. On another error
    // the connections made earlier in the list remain.
    if (result != 0 && result != EEXIST) {
      jack_client_close(patch);
      throw StreamError("cannot connect JACK port " + source + " to " + destination);
    }
  }
  jack_client_close(patch);
}

}  // namespace quorva_soundcard
