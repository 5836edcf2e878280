// SHA-256 through libcrypto, opened at the first digest (CryptoLibrary.cpp). The base64 of the 32
// bytes is written here: a few lines, where libcrypto's encoder would be one more function opened
// on demand for no gain.
#include "station/calibration/FileDigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace station {

namespace {

constexpr std::size_t Sha256Bytes = 32;
using Sha256Digest = std::array<unsigned char, Sha256Bytes>;

Sha256Digest Sha256Of(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != Sha256Bytes)
    throw std::runtime_error("SHA-256 is not available");
  Sha256Digest sha256{};
  std::copy_n(digest.begin(), Sha256Bytes, sha256.begin());
  return sha256;
}

}  // namespace

std::string Sha256HexOf(std::string_view bytes) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * Sha256Bytes);
  for (const unsigned char byte : Sha256Of(bytes)) {
    hex += digits[byte >> 4];
    hex += digits[byte & 0x0F];
  }
  return hex;
}

std::string Sha256Base64Of(std::string_view bytes) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Each 3 bytes are 4 characters of 6 bits; the last group, short of a byte or two, is padded
  // with '='.
  constexpr std::size_t GroupBytes = 3;
  constexpr unsigned SextetMask = 0x3F;
  const Sha256Digest digest = Sha256Of(bytes);
  std::string text;
  for (std::size_t at = 0; at < Sha256Bytes; at += GroupBytes) {
    const std::size_t count = std::min(GroupBytes, Sha256Bytes - at);
    unsigned group = 0;
    for (std::size_t i = 0; i < GroupBytes; ++i)
      group = (group << 8) | (i < count ? digest[at + i] : 0U);
    text += alphabet[(group >> 18) & SextetMask];
    text += alphabet[(group >> 12) & SextetMask];
    text += count > 1 ? alphabet[(group >> 6) & SextetMask] : '=';
    text += count > 2 ? alphabet[group & SextetMask] : '=';
  }
  return text;
}

}  // namespace station
