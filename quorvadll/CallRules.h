// The rules every library of ours that stands in for QUORVADLL keeps on the calls' arguments and
// results, so that the programs meet one device whichever library they load.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "device/QuorvaDll.h"
#include "quorvadll/Program.h"

namespace quorva_dll {

// What a refused call returns; it changes nothing.
inline constexpr std::int32_t Refused = -1;
inline constexpr std::int32_t StagingBytes = static_cast<std::int32_t>(sizeof(ArrayType));
inline constexpr std::int32_t ReceiveWords =
    static_cast<std::int32_t>(sizeof(ArrayIntType) / sizeof(std::int32_t));

// QV_PutByteArray is refused without an array or with a count outside it.
constexpr bool StagingRefused(const ArrayType* bytes, std::int32_t count) {
  return bytes == nullptr || count < 0 || count > StagingBytes;
}

// QV_GetIntArray is refused likewise.
constexpr bool ReceiveRefused(const ArrayIntType* words, std::int32_t count) {
  return words == nullptr || count < 0 || count > ReceiveWords;
}

// QV_Initialize's path: a length byte, then the path's bytes.
inline std::string_view InitializePath(const std::uint8_t* pathText) {
  return {reinterpret_cast<const char*>(pathText + 1), pathText[0]};
}

// QV_DSPFuncRx's byte count for a recording of these words, as large as an int32_t holds.
inline std::int32_t RecordingBytes(std::span<const std::int32_t> recording) {
  constexpr std::size_t mostWords = std::numeric_limits<std::int32_t>::max() / BytesPerWord;
  return static_cast<std::int32_t>(std::min(recording.size(), mostWords)) * BytesPerWord;
}

// QV_GetIntArray's copy: the first `count` words of the recording, zeros past its end; returns
// the count.
inline std::int32_t CopyRecording(std::span<const std::int32_t> recording, ArrayIntType* words,
                                  std::int32_t count) {
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t recorded = std::min(wanted, recording.size());
  std::copy_n(recording.begin(), recorded, *words);
  std::fill(*words + recorded, *words + wanted, 0);
  return count;
}

}  // namespace quorva_dll
