#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/NameList.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/RomSource.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vendrel {

// The list files beyond the window's seven that name coded values no ROM table names, and
// the ability names for games without a known ability table.
inline constexpr std::array<std::string_view, 4> gameDataListFiles = {
    "growth.ini", "egggroups.ini", "colours.ini", "abilities.ini"};

// Where one kind of names came from.
struct NamesOrigin {
  std::string kind;       // "species names", ...
  bool fromRom = false;   // read from the ROM table
  std::int64_t start = 0; // the table's start when fromRom or when it was refused
  std::string note;       // why the list file serves instead (empty when fromRom)
};

struct GameNames {
  NameList species, moves, abilities, items;
  NameList types, methods, growthRates, eggGroups, bodyColours, genderRatios;
  std::vector<std::string> machines;           // the TM/HM list, one entry per machine
  std::vector<std::optional<int>> nationalDex; // by internal species; empty when unknown
  std::vector<NamesOrigin> origins;

  // The names of a coding, or nullptr for plain numbers (and the evolution parameter, which
  // depends on the method).
  const NameList* forCoding(Coding coding) const;
};

// Reads the list files from the data folder and, when fromRom is set and the game's tables
// file gives a table that reads as names, the ROM's own names instead. Throws GameDataError
// naming a list file that cannot be read.
GameNames loadGameNames(RomSource& rom, const Game& game, const DataFolders& inisFolder,
                        bool fromRom);

} // namespace vendrel
