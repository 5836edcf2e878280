// Connections between JACK ports that the configuration asks for, made through JACK's own
// client library once the stream's ports exist: how a bench wires an interface's channels, or a
// test a loopback cable from the outputs to the inputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorva_soundcard {

// Connects each source port to its destination; a name without a colon is a port of
// `ownClient`. Throws StreamError naming the first connection that fails.
void ConnectJackPorts(const std::string& ownClient,
                      const std::vector<std::pair<std::string, std::string>>& connections);

}  // namespace quorva_soundcard
