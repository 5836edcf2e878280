/*
 * Hashes a byte range with OpenSSL's one-shot digest call and spells the result as hex, throwing
 * when the call fails.
 */
#include "station/calibration/FileDigest.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace station {

std::string Sha256HexOf(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  constexpr std::string_view digits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first, so byte 0x0A becomes "0a" and keeps its leading zero.
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace station
