#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/NameList.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesTables.h"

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

// A names table of the ROM: count records of recordSize bytes, each with a name of at most
// nameSize bytes first. It reads as names when every record's name ends inside its bytes and
// begins with no blank, and the first real entry is a name the character table knows;
// `expectFirst` adds what entry 0 must read.
struct NamesTable {
  const char* kind;
  std::optional<std::int64_t> start;
  std::int64_t count;
  int recordSize;
  int nameSize;
  std::int64_t firstValue; // the number of the first record
  const char* expectFirst; // nullptr: no expectation
};
NamesTable namesTableOf(const SpeciesTable& table, std::optional<std::int64_t> start);

// The names of a names table; nothing, with origin.note saying why, when the table is not given,
// lies outside the file or reads as no names.
std::optional<NameList> readNamesTable(RomSource& rom, const NamesTable& table,
                                       NamesOrigin& origin);
// The national dex number of species 1 to 411 (entry 0 empty); nothing, with origin.note
// saying why, when the table is not given, lies outside the file or holds no such numbers.
std::vector<std::optional<int>> readNationalDex(RomSource& rom, std::optional<std::int64_t> start,
                                                NamesOrigin& origin);

// Reads the list files from the data folder and, when fromRom is set and the game's tables
// file gives a table that reads as names, the ROM's own names instead. Throws GameDataError
// naming a list file that cannot be read.
GameNames loadGameNames(RomSource& rom, const Game& game, const DataFolders& inisFolder,
                        bool fromRom);
// The same in two steps, so that a command reads the list files once: the list files alone
// (no origins, no national dex), then the ROM's names over them.
GameNames loadListNames(const DataFolders& inisFolder);
GameNames withRomNames(RomSource& rom, const Game& game, const GameNames& lists, bool fromRom);
// withRomNames for a ROM read beside another one whose names `known` withRomNames read from
// knownRom: a names table both games place alike and whose bytes are the same in both files
// reads as the same names, so its bytes are compared and its names taken over.
GameNames withRomNamesBeside(RomSource& rom, const Game& game, const GameNames& lists, bool fromRom,
                             RomSource& knownRom, const Game& knownGame, const GameNames& known);

} // namespace vendrel
