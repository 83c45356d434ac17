#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesTables.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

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

// The line of an offsets file for these starts, as the window reads it: "&H...,&H...,&H...,&H..."
// (each start plus its step to internal species 1), without a line end.
std::string offsetsFileLine(const TableStarts& starts);

} // namespace vendrel
