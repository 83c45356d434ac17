#pragma once

#include "cli/RomData.h"
#include "gamedata/GameNames.h"
#include "gamedata/LayoutRecords.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace vendrel::cli {

// A learnset entry's move as the sheets and documents of every layout give it: 16 bits, a move.
extern const Field layoutMoveField;

// The species and move names of every record of the layout, read again with its counts where
// the names came from the ROM.
GameNames layoutNames(RomSource& rom, const Game& game, const RomLayout& layout,
                      const GameNames& names);
// The tables where the game reads them; the tutor rows where the game points to them.
LayoutTableStarts layoutStarts(OpenedRom& opened);

// The JSON document of a ROM of another layout than the clean one: the game with its layout
// (`game.layout`), the TM move list, and every species of the layout read in its shapes (every
// field of the base stats, each evolution slot, the learnset, the TM/HM and tutor rows), from
// species 1 (0 with `all`). Throws CliError naming the file when it cannot be read.
nlohmann::ordered_json layoutExportJson(OpenedRom& opened, std::uint32_t crc,
                                        const GameNames& names, bool all);

} // namespace vendrel::cli
