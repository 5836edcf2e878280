// The folder the library itself was loaded from, where its configuration file lies.
#pragma once

#include <string>

namespace quorva_soundcard {

// Empty when the system cannot tell.
std::string LibraryFolder();

}  // namespace quorva_soundcard
