#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/GameNames.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesRecords.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::cli {

// One field that differs, with its values as a diff shows them.
struct FieldChange {
  std::string record; // "baseStats", "evolution 2", "tmhm"
  std::string field;  // the field's key
  std::string caption;
  std::string from, to;
};

struct LearnsetMove {
  std::uint32_t level;
  std::string move;
  friend bool operator==(const LearnsetMove&, const LearnsetMove&) = default;
};

// A learnset pointer that differs: where each points, and how many bytes of the lists behind
// the two pointers differ between the ROMs (at both places, each byte counted once).
struct LearnsetPointerChange {
  std::uint32_t from, to;
  std::int64_t listBytes = 0;
};

struct SpeciesChanges {
  int id = 0;
  std::string name;
  std::vector<FieldChange> fields;
  std::vector<LearnsetMove> added, removed;
  std::optional<LearnsetPointerChange> pointer;
  std::vector<std::string> unreadable; // records that read in one ROM only
  bool empty() const {
    return fields.empty() && added.empty() && removed.empty() && !pointer && unreadable.empty();
  }
};

// The moves of learnset b that a does not keep in the same order (added) and those of a that b
// does not (removed): the entries outside a longest common subsequence.
void diffLearnsetMoves(std::span<const LearnsetMove> a, std::span<const LearnsetMove> b,
                       SpeciesChanges& changes);

// The changes of one species; a learnset pointer that differs comes with listBytes 0, which
// the caller counts with learnsetListRanges.
SpeciesChanges diffSpecies(const GameNames& names, const SpeciesRecord& a, const SpeciesRecord& b);

// The bytes [first, end) of the lists behind both species' learnset pointers, with their end
// markers: the lists that read.
std::vector<std::pair<std::int64_t, std::int64_t>> learnsetListRanges(const SpeciesRecord& a,
                                                                      const SpeciesRecord& b);

// How many bytes differ between the two files inside the ranges (each counted once; a byte
// that only one file holds differs).
std::int64_t differingBytes(RomSource& a, RomSource& b,
                            std::vector<std::pair<std::int64_t, std::int64_t>> ranges);

// "25 PIKACHU: Speed 90 -> 110; learnset +Lv 36 THUNDER; learnset pointer 0x2F0 -> 0x800000,
// 26 list bytes differ"
std::string changesText(const SpeciesChanges& changes);
nlohmann::ordered_json changesJson(const SpeciesChanges& changes);

// Byte ranges [first, end) that the species data occupies in either ROM: the tables of the
// sheets and every learnset with its end marker.
std::vector<std::pair<std::int64_t, std::int64_t>>
speciesTableRanges(const Game& game, const std::vector<SpeciesRecord>& a,
                   const std::vector<SpeciesRecord>& b);
// The same in parts: the tables of the sheets, then the learnsets of species read part by part
// (a and b the same species of the two ROMs), added to ranges.
std::vector<std::pair<std::int64_t, std::int64_t>> sheetTableRanges(const Game& game);
void addLearnsetRanges(const std::vector<SpeciesRecord>& a, const std::vector<SpeciesRecord>& b,
                       std::vector<std::pair<std::int64_t, std::int64_t>>& ranges);

struct OtherBytes {
  std::int64_t bytes = 0; // bytes that differ outside the ranges (a longer file's tail too)
  std::int64_t runs = 0;  // stretches of such bytes in a row
};

// Compares the two files block by block outside the ranges.
OtherBytes diffOtherBytes(RomSource& a, RomSource& b,
                          std::vector<std::pair<std::int64_t, std::int64_t>> ranges);

} // namespace vendrel::cli
