#include "gamedata/SpeciesTables.h"

#include "gamedata/TablesFile.h"

#include <array>

namespace vendrel {

namespace {

constexpr std::array<std::int64_t, 1> evolutionCodeWords = {0x42F6C};
constexpr std::array<std::int64_t, 2> learnsetCodeWords = {0x3EA7C, 0x43E20};
constexpr std::array<std::int64_t, 1> tmHmCodeWords = {0x43C68};

const std::array<SpeciesTable, 8>& allTables() {
  static const std::array<SpeciesTable, 8> tables = {{
      {TableKey::BaseStats,
       "base stats",
       "baseStats",
       "",
       0,
       RecordKind::BaseStats,
       baseStatsFields,
       baseStatsSize,
       speciesCount,
       0,
       "",
       0x1BC,
       {}},
      {TableKey::Evolutions, "evolutions", "evolutions", "", 1, RecordKind::Evolutions,
       evolutionFields, evolutionBlockSize, speciesCount, 0, "", std::nullopt, evolutionCodeWords},
      {TableKey::LearnsetPointers,
       "learnset pointers",
       "learnset",
       "",
       2,
       RecordKind::Pointers,
       {},
       learnsetPointerSize,
       speciesCount,
       0,
       "",
       std::nullopt,
       learnsetCodeWords},
      {TableKey::TmHm, "TM/HM", "tmhm", "", 3, RecordKind::TmHm, tmHmFields(), tmHmSize,
       speciesCount, 0, "", std::nullopt, tmHmCodeWords},
      {TableKey::SpeciesNames,
       "species names",
       "",
       "species_names",
       -1,
       RecordKind::Names,
       {},
       speciesNameSize,
       speciesCount,
       speciesNameSize,
       "",
       0x144,
       {}},
      {TableKey::MoveNames,
       "move names",
       "",
       "move_names",
       -1,
       RecordKind::Names,
       {},
       moveNameSize,
       moveCount,
       moveNameSize,
       "",
       0x148,
       {}},
      {TableKey::AbilityNames,
       "ability names",
       "",
       "ability_names",
       -1,
       RecordKind::Names,
       {},
       abilityNameSize,
       abilityCount,
       abilityNameSize,
       "-------",
       0x1C0,
       {}},
      {TableKey::NationalDex,
       "national dex",
       "",
       "national_dex",
       -1,
       RecordKind::DexNumbers,
       {},
       2,
       lastSpecies,
       0,
       "",
       std::nullopt,
       {}},
  }};
  return tables;
}

} // namespace

std::span<const SpeciesTable> speciesTables() {
  return allTables();
}

const SpeciesTable& speciesTable(TableKey key) {
  return allTables()[static_cast<std::size_t>(key)];
}

bool hasHeaderWords(const RomHeader& header) {
  return header.gameCode == "BPRE" || header.gameCode == "BPGE" || header.gameCode == "BPEE";
}

bool hasKnownCodeWords(const RomHeader& header) {
  return header.gameCode == codeWordGame && header.version == codeWordVersion;
}

std::optional<std::int64_t> givenStart(const SpeciesTable& table, const Game& game) {
  switch (table.key) {
  case TableKey::BaseStats:
    return game.starts.baseStats;
  case TableKey::Evolutions:
    return game.starts.evolutions;
  case TableKey::LearnsetPointers:
    return game.starts.learnsetPointers;
  case TableKey::TmHm:
    return game.starts.tmHm;
  case TableKey::SpeciesNames:
    return game.tables.speciesNames;
  case TableKey::MoveNames:
    return game.tables.moveNames;
  case TableKey::AbilityNames:
    return game.tables.abilityNames;
  case TableKey::NationalDex:
    return game.tables.nationalDex;
  }
  return std::nullopt;
}

void setStart(TableStarts& starts, TableKey key, std::int64_t start) {
  switch (key) {
  case TableKey::BaseStats:
    starts.baseStats = start;
    break;
  case TableKey::Evolutions:
    starts.evolutions = start;
    break;
  case TableKey::LearnsetPointers:
    starts.learnsetPointers = start;
    break;
  case TableKey::TmHm:
    starts.tmHm = start;
    break;
  default:
    break;
  }
}

} // namespace vendrel
