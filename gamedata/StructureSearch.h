#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesTables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

// The tables whose records every release begins alike, in the registry's order, so that a
// table's entry of a search is at its key's index.
inline constexpr std::array<TableKey, 8> searchedTables = {
    TableKey::BaseStats,    TableKey::Evolutions,   TableKey::LearnsetPointers,
    TableKey::TmHm,         TableKey::SpeciesNames, TableKey::MoveNames,
    TableKey::AbilityNames, TableKey::NationalDex};

// A start whose first records have the table's shape but whose records do not all decode.
struct RejectedStart {
  std::int64_t start = 0;
  std::string reason;
};

// What the search found for one table. Every start whose records all decode is kept: a stale
// copy beside the live table gives two, and the words of the game that name each decide.
struct TableSearch {
  const SpeciesTable* table = nullptr; // the registry's entry: its name, records, key
  std::vector<std::int64_t> starts;    // record 0 of each candidate, in file order
  std::vector<RejectedStart> rejected;
  bool moreStarts = false; // more starts had the first records than were decoded
  std::string notFound;    // why no start was found; empty when starts is not empty
};

struct StructureSearch {
  std::vector<TableSearch> tables; // every table of the registry, in its order

  const TableSearch& operator[](TableKey key) const {
    return tables.at(static_cast<std::size_t>(key));
  }
};

// The largest image searched: a cartridge holds at most 32 MiB, and no pointer reaches further.
inline constexpr std::int64_t largestImage = std::int64_t{32} << 20;

// Reads the whole file into memory in large blocks. Throws GameDataError when it is larger than
// a cartridge or cannot be read.
std::vector<std::uint8_t> readWholeImage(RomSource& rom);

// Finds the species tables of a whole image by what their first records hold, and keeps the
// starts whose every record decodes with the checks info makes (base stats with types below
// typeCount, the length of the data folder's type list).
StructureSearch searchStructures(std::span<const std::uint8_t> image, std::size_t typeCount);

// How the start of a table is chosen from what the search found.
enum class LocatedHow {
  Only,     // one start decodes: it is used
  Named,    // several do, and the game's words name exactly one of them: it is used
  Several,  // several do, and the game's words name more than one: none is used
  Unnamed,  // several do, and no word of the game names any: none is used
  NotFound, // no start decodes
};

struct LocatedTable {
  TableSearch search;
  std::vector<int> namingWords;      // the aligned words naming each of search.starts
  std::optional<std::int64_t> start; // the start used (Only, Named)
  LocatedHow how = LocatedHow::NotFound;
};

// The tables of a whole image found by their structure, as a data folder would give them.
struct LocatedTables {
  std::vector<LocatedTable> tables; // every table of the registry, in its order
  Game game;                        // the header, and the starts used; no offsets or tables file

  const LocatedTable& operator[](TableKey key) const {
    return tables.at(static_cast<std::size_t>(key));
  }
  // Why each of the offsets file's four tables has no start: "TM/HM not found: ..."; empty
  // when all four have one.
  std::vector<std::string> unresolved() const;
};

// Searches the image and decides between the starts of a table found more than once by the
// words of the game that name each, with the finder's rule.
LocatedTables locateTables(std::span<const std::uint8_t> image, std::size_t typeCount);

// The line of an offsets file for these starts, as the window reads it: "&H...,&H...,&H...,&H..."
// (each start plus its step to internal species 1), without a line end.
std::string offsetsFileLine(const TableStarts& starts);

} // namespace vendrel
