#pragma once

#include "cli/RomData.h"
#include "gamedata/StructureSearch.h"
#include "platform/DataFolders.h"

#include <ostream>
#include <string_view>

namespace vendrel::cli {

// The tables of the ROM found by their structure, base stats decoding with the types of the
// data folder's list as info checks them. Throws GameDataError when the file cannot be read.
LocatedTables locateInRom(RomSource& rom, const DataFolders& inis);

// What info, export and diff say of a game whose tables they found themselves.
inline constexpr std::string_view foundByStructureNote =
    "tables found by their structure; `vendrel-cli locate --write` keeps them";

// Identifies the ROM's game through the data folder as identifyGame does; a game code of
// letters and digits for which the data folder holds no offsets file has its tables found by
// their structure instead (foundByStructure set). Throws GameDataError with the reason, which
// for an unknown game also says why its tables were not found.
void identifyOrLocate(OpenedRom& opened, const DataFolders& inis);

// Writes only go where a data file names the tables: a CliError for a game found by its
// structure, naming `vendrel-cli locate --write`.
void refuseFoundByStructure(const OpenedRom& opened, const DataFolders& inis);

// The note line on err for a game found by its structure; nothing for another.
void noteFoundByStructure(const OpenedRom& opened, std::ostream& err);

} // namespace vendrel::cli
