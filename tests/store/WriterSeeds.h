// How a writer of the tests names and seeds its runs, so that a test computes each run a writer
// in another process wrote: writer "W3" writes serials W3-0, W3-1, ... with seeds 3000, 3001, ...
#pragma once

#include <cstdint>
#include <string>

inline std::string RunSerial(const std::string& writer, std::int32_t index) {
  return writer + "-" + std::to_string(index);
}

// A unit that writers test in turns, as the stations of a line retest one unit.
inline std::string SharedUnitSerial(std::int32_t unit) { return "UNIT-" + std::to_string(unit); }

inline constexpr std::uint32_t SeedsPerWriter = 1000;

// The writer's name ends in its number.
inline std::uint32_t RunSeed(const std::string& writer, std::int32_t index) {
  const std::size_t digits = writer.find_first_of("0123456789");
  const std::uint32_t number = digits == std::string::npos
                                   ? 0
                                   : static_cast<std::uint32_t>(std::stoul(writer.substr(digits)));
  return number * SeedsPerWriter + static_cast<std::uint32_t>(index);
}
