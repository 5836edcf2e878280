/*
 * Hashes a text with one OpenSSL call and spells each digest byte as two lowercase hex digits,
 * high half first, so 0x0A gives "0a"; a failed call throws.
 */
#include "station/Sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace station {

std::string Sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += Digits[digest[i] >> 4];
    hex += Digits[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace station
