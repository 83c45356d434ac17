/*
 * Searches an image for several byte patterns in one pass. Each pattern is represented by the two
 * bytes at its anchor; blocks of sixteen positions are compared with all anchors at once, and only
 * a block with a match is examined position by position. The check lambda then looks up the
 * candidate patterns and compares them in full.
 */
#include "gamedata/PatternScan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace vendrel {

namespace {

using Mask = std::uint32_t;

// Sixteen bytes at once, so that the compiler compares them in one instruction where it can.
using Lanes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t laneCount = sizeof(Lanes);

Lanes lanesAt(const std::uint8_t* bytes) {
  Lanes lanes;
  std::memcpy(&lanes, bytes, sizeof lanes);
  return lanes;
}

bool anyLane(Lanes lanes) {
  std::uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

} // namespace

std::vector<PatternHits> findPatterns(std::span<const std::uint8_t> image,
                                      std::span<const BytePattern> patterns) {
  // Each pattern owns one bit of a Mask, which allows 32 patterns.
  if (patterns.size() > 8 * sizeof(Mask))
    throw std::logic_error("findPatterns: too many patterns for one pass");
  // Which patterns each pair of bytes may anchor.
  std::vector<Mask> anchored(std::size_t{1} << 16, 0);
  // Each anchor's two bytes in every lane.
  std::vector<Lanes> firstBytes, secondBytes;
  for (std::size_t k = 0; k < patterns.size(); ++k) {
    const BytePattern& pattern = patterns[k];
    if (pattern.bytes.size() < pattern.anchor + 2)
      throw std::logic_error("findPatterns: the anchor lies outside the pattern");
    const std::array<std::uint8_t, 2> pair = {pattern.bytes[pattern.anchor],
                                              pattern.bytes[pattern.anchor + 1]};
    // The pair is indexed low byte first, so 34 12 goes to entry 0x1234. Patterns with the same
    // pair share the entry, each with its own bit.
    anchored[pair[0] | pair[1] << 8] |= Mask{1} << k;
    Lanes first, second;
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
      first[lane] = pair[0];
      second[lane] = pair[1];
    }
    firstBytes.push_back(first);
    secondBytes.push_back(second);
  }
  std::vector<PatternHits> hits(patterns.size());
  const std::uint8_t* const bytes = image.data();
  const std::size_t size = image.size();
  const auto check = [&](std::size_t at) {
    Mask mask = anchored[bytes[at] | bytes[at + 1] << 8];
    while (mask != 0) {
      const auto k = static_cast<std::size_t>(std::countr_zero(mask));
      // Clears the lowest set bit, so each continue below moves on to the next candidate pattern.
      mask &= mask - 1;
      const BytePattern& pattern = patterns[k];
      // The pattern would begin before the image; without this test the subtraction would wrap
      // around.
      if (at < pattern.anchor)
        continue;
      const std::size_t start = at - pattern.anchor;
      if (start % static_cast<std::size_t>(pattern.alignment) != 0 ||
          start + pattern.bytes.size() > size ||
          !std::equal(pattern.bytes.begin(), pattern.bytes.end(), bytes + start))
        continue;
      PatternHits& found = hits[k];
      // Positions are checked in rising order, so the kept starts are the first ones in the file.
      if (found.starts.size() < pattern.most)
        found.starts.push_back(static_cast<std::int64_t>(start));
      else
        found.more = true;
    }
  };
  // Sixteen positions at a time: any anchor there? Only then each position is looked up.
  std::size_t at = 0;
  // The second load starts one byte later, so a block needs 17 bytes. With 32 bytes only the block
  // at 0 fits, and the loop at the end takes positions 16 to 30.
  for (; at + laneCount + 1 <= size; at += laneCount) {
    const Lanes first = lanesAt(bytes + at);
    const Lanes second = lanesAt(bytes + at + 1);
    Lanes any{};
    // A lane is nonzero only where both bytes of the same anchor match.
    for (std::size_t k = 0; k < firstBytes.size(); ++k)
      any |= (first == firstBytes[k]) & (second == secondBytes[k]);
    if (!anyLane(any))
      continue;
    for (std::size_t lane = 0; lane < laneCount; ++lane)
      check(at + lane);
  }
  for (; at + 1 < size; ++at)
    check(at);
  return hits;
}

} // namespace vendrel
