#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/LayoutRecords.h"
#include "gamedata/RomLayout.h"
#include "gamedata/RomSource.h"

#include <cstdint>
#include <optional>

namespace vendrel {

// The file offsets of record 0 of the tables whose shapes make the layout.
struct LayoutStarts {
  std::optional<std::int64_t> speciesNames, moveNames, baseStats, evolutions, learnsetPointers,
      tmHm, tutor, tmMoves;
};

// FireRed (US) 1.0: the code words that name the tutor table and the TM move list, the TM
// move list of the clean game, and the start of the expansion marker (0x46C0 five times).
inline constexpr std::int64_t tutorCodeWord = 0x120C30;
inline constexpr std::int64_t tmMovesCodeWord = 0x125A8C;
inline constexpr std::int64_t cleanTmMovesStart = 0x45A80C;
inline constexpr std::int64_t expansionMarkerStart = 0x51A;
inline constexpr std::int64_t largestCleanFile = std::int64_t{16} * 1024 * 1024;

// Where the game points for each table: the target of its FireRed 1.0 code word, else of its
// header word (FireRed, LeafGreen, Emerald), when that lies inside the file; else the start
// the data folder gives.
LayoutStarts pointedStarts(RomSource& rom, const Game& game);

// The starts a species reader of the layout uses: the pointed ones, the game's own where none
// is pointed to.
LayoutTableStarts readerStarts(const LayoutStarts& starts, const Game& game);

// Why the ROM is an expanded one ("" when it is not): FireRed 1.0 in a file larger than 16 MiB
// or with the expansion marker. The one rule of the window's refusal and the CLI's layout.
std::string expansionReason(RomSource& rom, const RomHeader& header);

// Entries per species of the evolution table at `start`: the one of 5, 8 and 16 at which
// species 1, 2 and 4 evolve by level into species 2, 3 and 5; 5 when none or several do.
int evolutionStride(RomSource& rom, std::optional<std::int64_t> start, std::string& note);

// The layout of the ROM with its tables at `starts`. A clean ROM (neither expansion reason)
// costs a few reads: only the evolution stride is looked at. Reads outside the file are never
// made; a shape that cannot be decided is a refusal of the layout.
RomLayout detectLayout(RomSource& rom, const RomHeader& header, const LayoutStarts& starts);
// The same at the starts the game points to.
RomLayout detectLayout(RomSource& rom, const Game& game);

// Why a layout cannot be read or written: a TM/HM row of another size than 8 or 16 bytes, a
// tutor row of another than 2, 4 or 16, too few bytes for its flags. Empty when it can.
std::vector<std::string> rowSizeProblems(const RomLayout& layout);

} // namespace vendrel
