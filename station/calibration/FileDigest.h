// The SHA-256 digest of a file's bytes, as a run's record names the correction curves it used.
#pragma once

#include <string>
#include <string_view>

namespace station {

// 64 lowercase hexadecimal digits.
std::string Sha256HexOf(std::string_view bytes);

}  // namespace station
