// The SHA-256 digest of a file's bytes, as a run's record names the correction curves it used and
// a page's policy names the one style element it allows.
#pragma once

#include <string>
#include <string_view>

namespace station {

// 64 lowercase hexadecimal digits.
std::string Sha256HexOf(std::string_view bytes);

// The digest in base64 (RFC 4648, padded), as a content security policy's 'sha256-...' names it.
std::string Sha256Base64Of(std::string_view bytes);

}  // namespace station
