#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vendrel {

// A run of bytes looked for in a whole image. The scan looks up the two bytes at `anchor` first,
// so they should be two that ROM images seldom hold (never a run of zeros).
struct BytePattern {
  std::span<const std::uint8_t> bytes;
  std::size_t anchor = 0;
  int alignment = 1;     // the pattern starts at multiples of this only
  std::size_t most = 32; // starts kept at most
};

struct PatternHits {
  std::vector<std::int64_t> starts; // in file order
  bool more = false;                // more starts than `most`; the rest were not kept
};

// Every start of each pattern, in one pass over the image.
std::vector<PatternHits> findPatterns(std::span<const std::uint8_t> image,
                                      std::span<const BytePattern> patterns);

} // namespace vendrel
