/*
 * Turns level-up move lists into entries and back, in three entry formats. readLearnsetAt takes at
 * most learnsetReadLimit bytes from the ROM and hands them to decodeLearnset, which walks them
 * entry by entry until the end marker, a limit or a bad entry stops it. encodeLearnset goes the
 * other way and appends the marker itself. Both directions judge entries with entryProblem, though
 * decoding does so only when given a move count.
 */
#include "gamedata/LayoutLearnset.h"

#include "gamedata/SpeciesRecords.h"

#include <algorithm>

namespace vendrel {

namespace {

// Low byte first: the bytes 21 0E give 0x0E21. The caller must make sure that at + 1 is still
// inside the span.
std::uint16_t halfword(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// One entry at `at`, and whether it is the format's end marker.
LearnsetEntry entryAt(std::span<const std::uint8_t> bytes, std::size_t at, LearnsetFormat format,
                      bool& isEnd) {
  switch (format) {
  case LearnsetFormat::Words2: {
    const std::uint16_t word = halfword(bytes, at);
    isEnd = word == learnsetEnd;
    return {static_cast<std::uint16_t>(learnsetMove(word)),
            static_cast<std::uint16_t>(learnsetLevel(word))};
  }
  case LearnsetFormat::Entries3:
    // Both parts must match: move 0 with a level other than 0xFF is an ordinary entry.
    isEnd = halfword(bytes, at) == 0 && bytes[at + 2] == 0xFF;
    return {halfword(bytes, at), bytes[at + 2]};
  case LearnsetFormat::Entries4:
    isEnd = halfword(bytes, at) == 0xFFFF && halfword(bytes, at + 2) == 0xFFFF;
    return {halfword(bytes, at), halfword(bytes, at + 2)};
  }
  isEnd = true;
  return {};
}

// Words2 has no level check here, since its 7 bits can hold levels up to 127; encodeLearnset tests
// that bound itself.
std::string entryProblem(const LearnsetEntry& entry, LearnsetFormat format, int moveCount) {
  if (entry.move >= moveCount)
    return "move " + std::to_string(entry.move) + " is not below the move count " +
           std::to_string(moveCount);
  if (format != LearnsetFormat::Words2 && entry.level > highestLearnLevel)
    return "level " + std::to_string(entry.level) + " is past " + std::to_string(highestLearnLevel);
  return "";
}

} // namespace

std::int64_t learnsetReadLimit(LearnsetFormat format) {
  return std::int64_t{learnsetEntryBytes(format)} * (longestLearnset + 1);
}

DecodedLearnset decodeLearnset(std::span<const std::uint8_t> bytes, LearnsetFormat format,
                               std::optional<int> moveCount) {
  DecodedLearnset list;
  const auto size = static_cast<std::size_t>(learnsetEntryBytes(format));
  // A tail shorter than one entry is not read: 7 bytes in the 3-byte format give two entries at
  // most.
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    bool isEnd = false;
    const LearnsetEntry entry = entryAt(bytes, at, format, isEnd);
    if (isEnd) {
      list.ended = true;
      return list;
    }
    // Tested after the end marker, so a list of exactly longestLearnset entries followed by its
    // marker still decodes.
    if (list.entries.size() >= longestLearnset) {
      list.problem = "no end marker within " + std::to_string(longestLearnset) + " entries";
      return list;
    }
    // A bad entry stops the walk; the good ones before it stay in the list, with ended still
    // false.
    if (moveCount) {
      list.problem = entryProblem(entry, format, *moveCount);
      if (!list.problem.empty())
        return list;
    }
    list.entries.push_back(entry);
  }
  // The bytes ran out before a marker. A full list is reported as too long, a shorter one as cut
  // off by the end of the file.
  list.problem = list.entries.size() >= longestLearnset
                     ? "no end marker within " + std::to_string(longestLearnset) + " entries"
                     : "it runs to the end of the file unended";
  return list;
}

DecodedLearnset readLearnsetAt(RomSource& rom, std::int64_t start, LearnsetFormat format,
                               std::optional<int> moveCount) {
  if (start < 0 || start >= rom.size())
    return {{}, false, "it lies outside the file"};
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::min(learnsetReadLimit(format), rom.size() - start)));
  rom.read(start, bytes);
  return decodeLearnset(bytes, format, moveCount);
}

std::optional<std::vector<std::uint8_t>> encodeLearnset(std::span<const LearnsetEntry> entries,
                                                        LearnsetFormat format, int moveCount,
                                                        std::string& why) {
  if (entries.size() > longestLearnset) {
    why = "a learnset holds at most " + std::to_string(longestLearnset) + " entries";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LearnsetEntry& entry = entries[i];
    why = entryProblem(entry, format, moveCount);
    if (why.empty() && format == LearnsetFormat::Words2 && entry.level > 127)
      why = "level " + std::to_string(entry.level) + " is past 127";
    if (why.empty() && format == LearnsetFormat::Words2 && entry.move > 511)
      why = "move " + std::to_string(entry.move) + " does not fit 9 bits";
    // 127 << 9 | 511 is 0xFFFF, so on reading back the list would stop at this entry and lose the
    // ones after it.
    if (why.empty() && format == LearnsetFormat::Words2 &&
        (entry.level << 9 | entry.move) == learnsetEnd)
      why = "level 127 with move 511 reads as the end marker";
    if (!why.empty()) {
      why = "entry " + std::to_string(i + 1) + ": " + why;
      return std::nullopt;
    }
    if (format == LearnsetFormat::Words2) {
      // Level 7 with move 33 gives 7 << 9 | 33 = 0x0E21, stored as 21 0E.
      const auto word = static_cast<std::uint16_t>(entry.level << 9 | entry.move);
      bytes.insert(bytes.end(),
                   {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
    } else {
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(entry.move),
                                 static_cast<std::uint8_t>(entry.move >> 8),
                                 static_cast<std::uint8_t>(entry.level)});
      if (format == LearnsetFormat::Entries4)
        bytes.push_back(static_cast<std::uint8_t>(entry.level >> 8));
    }
  }
  switch (format) {
  case LearnsetFormat::Words2:
    bytes.insert(bytes.end(), {0xFF, 0xFF});
    break;
  case LearnsetFormat::Entries3:
    bytes.insert(bytes.end(), {0x00, 0x00, 0xFF});
    break;
  case LearnsetFormat::Entries4:
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    break;
  }
  return bytes;
}

} // namespace vendrel
