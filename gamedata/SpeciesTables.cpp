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
      {.key = TableKey::BaseStats,
       .name = "base stats",
       .csvSheet = "species.csv",
       .jsonMember = "baseStats",
       .offsetsColumn = 0,
       .kind = RecordKind::BaseStats,
       .fields = baseStatsFields,
       .recordSize = baseStatsSize,
       .headerWord = 0x1BC},
      {.key = TableKey::Evolutions,
       .name = "evolutions",
       .csvSheet = "evolutions.csv",
       .jsonMember = "evolutions",
       .offsetsColumn = 1,
       .kind = RecordKind::Evolutions,
       .fields = evolutionFields,
       .recordSize = evolutionBlockSize,
       .codeWords = evolutionCodeWords},
      {.key = TableKey::LearnsetPointers,
       .name = "learnset pointers",
       .csvSheet = "learnsets.csv",
       .jsonMember = "learnset",
       .offsetsColumn = 2,
       .kind = RecordKind::Pointers,
       .recordSize = learnsetPointerSize,
       .codeWords = learnsetCodeWords},
      {.key = TableKey::TmHm,
       .name = "TM/HM",
       .csvSheet = "tmhm.csv",
       .jsonMember = "tmhm",
       .offsetsColumn = 3,
       .kind = RecordKind::TmHm,
       .fields = tmHmFields(),
       .recordSize = tmHmSize,
       .codeWords = tmHmCodeWords},
      {.key = TableKey::SpeciesNames,
       .name = "species names",
       .tablesKey = "species_names",
       .kind = RecordKind::Names,
       .recordSize = speciesNameSize,
       .nameSize = speciesNameSize,
       .headerWord = 0x144},
      {.key = TableKey::MoveNames,
       .name = "move names",
       .tablesKey = "move_names",
       .kind = RecordKind::Names,
       .recordSize = moveNameSize,
       .count = moveCount,
       .nameSize = moveNameSize,
       .headerWord = 0x148},
      {.key = TableKey::AbilityNames,
       .name = "ability names",
       .tablesKey = "ability_names",
       .kind = RecordKind::Names,
       .recordSize = abilityNameSize,
       .count = abilityCount,
       .nameSize = abilityNameSize,
       .expectFirst = "-------",
       .headerWord = 0x1C0},
      {.key = TableKey::NationalDex,
       .name = "national dex",
       .tablesKey = "national_dex",
       .kind = RecordKind::DexNumbers,
       .recordSize = 2,
       .count = lastSpecies},
  }};
  return tables;
}

// The start of the offsets file's field `column`.
std::int64_t* startInColumn(TableStarts& starts, int column) {
  std::int64_t* const columns[] = {&starts.baseStats, &starts.evolutions, &starts.learnsetPointers,
                                   &starts.tmHm};
  return columns[column];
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
  if (table.offsetsColumn >= 0) {
    TableStarts starts = game.starts;
    return *startInColumn(starts, table.offsetsColumn);
  }
  const std::optional<std::int64_t>* const start = game.tables.number(table.tablesKey);
  return start != nullptr ? *start : std::nullopt;
}

void setStart(Game& game, const SpeciesTable& table, std::int64_t start) {
  if (table.offsetsColumn >= 0)
    *startInColumn(game.starts, table.offsetsColumn) = start;
  else if (std::optional<std::int64_t>* const field = game.tables.number(table.tablesKey))
    *field = start;
}

} // namespace vendrel
