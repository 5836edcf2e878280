// zlib's functions that the store's packing of spectra calls (LevelPacking.h), as stand-ins that
// open zlib at the first call (platform/OnDemandLibrary.h says why): a command that keeps or reads
// no spectrum maps no zlib. A function of zlib the store starts to use needs its line here.
#include <zlib.h>

#include "platform/OnDemandLibrary.h"
#include "store/StoreFailure.h"

namespace {

// The interface's version 1 has been zlib's since 1.0.
platform::OnDemandLibrary Zlib("the results store", "libz.so.1", "zlib1g");

}  // namespace

// The library's function of the stand-in's own name.
#define QUORVA_ZLIB(name) platform::Resolved<&name, store::StoreFailure>(Zlib, #name)

extern "C" {

uLong compressBound(uLong sourceLen) { return QUORVA_ZLIB(compressBound)(sourceLen); }
int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level) {
  return QUORVA_ZLIB(compress2)(dest, destLen, source, sourceLen, level);
}
int uncompress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong* sourceLen) {
  return QUORVA_ZLIB(uncompress2)(dest, destLen, source, sourceLen);
}

}  // extern "C"
