// The results store's coder of a recording's words (store/WordPacking.h) on any bytes, as a store
// file handed over may hold them: no fault, what reads as words packs and reads back as the same
// words, and the input taken as words (four bytes each) reads back from its packing.
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "store/WordPacking.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const store::Blob bytes{{data, data + size}};
  if (const std::optional<std::vector<std::int32_t>> words = store::UnpackWords(bytes)) {
    fuzz::Check(store::UnpackWords(store::PackWords(*words)) == words,
                "words read from any bytes pack and read back");
  }
  std::vector<std::int32_t> words(size / sizeof(std::int32_t));
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * sizeof(std::int32_t));
  fuzz::Check(store::UnpackWords(store::PackWords(words)) == words,
              "the input's words pack and read back");
  return 0;
}
