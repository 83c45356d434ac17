#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RomSource.h"
#include "gamedata/TableFinder.h"
#include "gamedata/TablePlan.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel {

// The egg-move table is one stream of halfwords: a block opens with eggMovesMarker + the
// internal species number, the species' moves follow, and 0xFFFF ends the table.
inline constexpr std::uint16_t eggMovesMarker = 20000;
inline constexpr std::uint16_t eggMovesEnd = 0xFFFF;
inline constexpr int eggMovesPerSpecies = 10; // the game reads no more

struct EggMovesTable {
  std::int64_t start = 0;
  int length = 0;                   // halfwords the game's code searches
  std::vector<std::uint16_t> words; // the table's halfwords (length of them)
  // By internal species 0..411, what the game reads: the moves after the first marker of the
  // species within the length, at most 10, up to a value above 20000.
  std::vector<std::vector<std::uint16_t>> moves;
};

// What the game reads for every species from the halfwords of a table of `length` halfwords
// (words may hold halfwords past the length, which the game's reads after a late marker reach).
std::vector<std::vector<std::uint16_t>> eggMovesOf(std::span<const std::uint16_t> words,
                                                   int length);

// Why the bytes of a table do not decode ("" when they do): it opens with a marker, every
// halfword before the end is a marker of species 1 to 411 or a move, and the end comes.
std::string eggMovesProblem(std::span<const std::uint8_t> table);

// Reads the table where the game (with its found starts) puts it, its length from the tables
// file; nothing when the data folder gives no start. Throws GameDataError when it lies outside
// the file.
std::optional<EggMovesTable> readEggMoves(RomSource& rom, const Game& game);

// The halfwords of a table holding these moves (by internal species; species without moves get
// no block) in increasing species order, the end after the last block.
std::vector<std::uint16_t> eggMovesWords(const std::vector<std::vector<std::uint16_t>>& moves);

// Why an egg-move edit may not be written at all: the table's length lives in the game's code,
// so only the table at the data folder's start, in the clean layout, has a known length.
struct EggMovesWriting {
  bool foundWhereGiven = true; // the finder read the table at the tables file's start
  bool cleanLayout = true;     // the game's species tables have their clean shape
};
// The finder's verdict on the egg-move table: read where the tables file puts it.
EggMovesWriting eggMovesWriting(const FoundTable& found, bool cleanLayout);

// Rewrites the whole table in place when any species' moves differ from the read ones: the
// blocks in increasing species order, the end after the last, every halfword after it up to
// the length 0xFFFF, so that the game finds no old marker. Problems: more than 10 moves for a
// species, a move above 20000, a table that would outgrow its length (naming the halfwords
// missing), a table found away from the data folder or a layout that is not clean.
TablePlan planEggMoves(const EggMovesTable& read,
                       const std::vector<std::vector<std::uint16_t>>& edited,
                       const EggMovesWriting& writing);

} // namespace vendrel
