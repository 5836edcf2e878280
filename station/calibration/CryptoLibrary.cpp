// libcrypto's functions that the digests call, as stand-ins that open libcrypto at the first call
// (platform/OnDemandLibrary.h says why): a command that reads no plan and no correction file does
// not map it. A function of libcrypto the digests start to use needs its line here: without one
// the program does not link.
#include <openssl/evp.h>

#include <stdexcept>

#include "platform/OnDemandLibrary.h"

namespace {

// The interface's version 3 is OpenSSL 3's.
platform::OnDemandLibrary Crypto("SHA-256", "libcrypto.so.3", "libssl3");

}  // namespace

// The library's function of the stand-in's own name; a failure is a digest's (FileDigest.cpp).
#define QUORVA_CRYPTO(name) platform::Resolved<&name, std::runtime_error>(Crypto, #name)

extern "C" {

const EVP_MD* EVP_sha256() { return QUORVA_CRYPTO(EVP_sha256)(); }
int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size,
               const EVP_MD* type, ENGINE* impl) {
  return QUORVA_CRYPTO(EVP_Digest)(data, count, md, size, type, impl);
}

}  // extern "C"
