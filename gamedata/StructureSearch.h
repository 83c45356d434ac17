#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RomSource.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

// The tables the structural search looks for, in the order it reports them.
enum class SearchedTable {
  BaseStats,
  Evolutions,
  LearnsetPointers,
  TmHm,
  SpeciesNames,
  MoveNames,
  AbilityNames,
  NationalDex,
};
inline constexpr std::size_t searchedTableCount = 8;

// A start whose first records have the table's shape but whose records do not all decode.
struct RejectedStart {
  std::int64_t start = 0;
  std::string reason;
};

// What the search found for one table. Every start whose records all decode is kept: a stale
// copy beside the live table gives two, and the words of the game that name each decide.
struct TableSearch {
  SearchedTable table = SearchedTable::BaseStats;
  std::string_view name;            // "base stats", as messages name the table
  std::string_view tablesKey;       // key of the tables file; "" for the offsets file's four
  int records = 0;                  // records decoded at each start
  std::vector<std::int64_t> starts; // record 0 of each candidate, in file order
  std::vector<RejectedStart> rejected;
  bool moreStarts = false; // more starts had the first records than were decoded
  std::string notFound;    // why no start was found; empty when starts is not empty
};

struct StructureSearch {
  std::array<TableSearch, searchedTableCount> tables;

  const TableSearch& operator[](SearchedTable table) const {
    return tables[static_cast<std::size_t>(table)];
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

// The line of an offsets file for these starts, as the window reads it: "&H...,&H...,&H...,&H..."
// (each start plus its step to internal species 1), without a line end.
std::string offsetsFileLine(const TableStarts& starts);

} // namespace vendrel
