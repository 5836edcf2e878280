// The SHA-256 digest of a text, as a report names the plan it ran.
#pragma once

#include <string>
#include <string_view>

namespace station {

// 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace station
