#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/GameNames.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesRecords.h"

#include <nlohmann/json.hpp>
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
};

struct SpeciesChanges {
  int id = 0;
  std::string name;
  std::vector<FieldChange> fields;
  std::vector<LearnsetMove> added, removed;
  std::vector<std::string> unreadable; // records that read in one ROM only
  bool empty() const {
    return fields.empty() && added.empty() && removed.empty() && unreadable.empty();
  }
};

SpeciesChanges diffSpecies(const GameNames& names, const SpeciesRecord& a, const SpeciesRecord& b);

// "25 PIKACHU: Speed 90 -> 110; learnset +Lv 36 THUNDER"
std::string changesText(const SpeciesChanges& changes);
nlohmann::ordered_json changesJson(const SpeciesChanges& changes);

// Byte ranges [first, end) that the species data occupies in either ROM: the four tables and
// every learnset with its end marker.
std::vector<std::pair<std::int64_t, std::int64_t>>
speciesTableRanges(const TableStarts& starts, const std::vector<SpeciesRecord>& a,
                   const std::vector<SpeciesRecord>& b);

struct OtherBytes {
  std::int64_t bytes = 0; // bytes that differ outside the ranges (a longer file's tail too)
  std::int64_t runs = 0;  // stretches of such bytes in a row
};

// Compares the two files block by block outside the ranges.
OtherBytes diffOtherBytes(RomSource& a, RomSource& b,
                          std::vector<std::pair<std::int64_t, std::int64_t>> ranges);

} // namespace vendrel::cli
