#pragma once

#include "gamedata/RomLayout.h"
#include "gamedata/RomSource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel {

struct LearnsetEntry {
  std::uint16_t move = 0;
  std::uint16_t level = 0;
  friend bool operator==(const LearnsetEntry&, const LearnsetEntry&) = default;
};

// A learnset as read in one format.
struct DecodedLearnset {
  std::vector<LearnsetEntry> entries; // before the end marker
  bool ended = false;                 // the end marker came within longestLearnset entries
  std::string problem;                // why it does not decode (empty when it does)
};

// The highest level a 3- or 4-byte entry holds.
inline constexpr int highestLearnLevel = 100;

// Decodes the entries of `bytes` (a list's bytes from its start, as far as the file goes) up
// to the end marker. With moveCount set, an entry whose move is not below it, or whose level
// is past 100 in the 3- and 4-byte formats, makes the list one that does not decode.
DecodedLearnset decodeLearnset(std::span<const std::uint8_t> bytes, LearnsetFormat format,
                               std::optional<int> moveCount = std::nullopt);

// The bytes a list of any format can take from its start: longestLearnset entries and the end.
std::int64_t learnsetReadLimit(LearnsetFormat format);
// Reads the list at the file offset `start` (as far as the file goes) and decodes it.
DecodedLearnset readLearnsetAt(RomSource& rom, std::int64_t start, LearnsetFormat format,
                               std::optional<int> moveCount = std::nullopt);

// The bytes of a list in the format with its end marker; nothing, with `why` set, when an
// entry does not fit the format, reads as its end marker, has a move not below moveCount or
// (3 and 4 bytes) a level past 100, or the list is longer than longestLearnset entries.
std::optional<std::vector<std::uint8_t>> encodeLearnset(std::span<const LearnsetEntry> entries,
                                                        LearnsetFormat format, int moveCount,
                                                        std::string& why);

} // namespace vendrel
