/*
 * Describes each table the program knows in one static list and answers questions about it for a
 * given game. A table's row says how its records look, where its start is kept and which words of
 * the ROM are tied to it. tableShape takes sizes from the row or, where they vary, from the game's
 * family. givenStart and setStart read and write the same place, either a column of the game's
 * starts or a named entry of its tables, so a start that was set is found again.
 */
#include "gamedata/SpeciesTables.h"

#include "gamedata/GameFamily.h"
#include "gamedata/TablesFile.h"

#include <algorithm>
#include <array>

namespace vendrel {

namespace {

constexpr std::array<std::int64_t, 1> evolutionCodeWords = {0x42F6C};
constexpr std::array<std::int64_t, 2> learnsetCodeWords = {0x3EA7C, 0x43E20};
constexpr std::array<std::int64_t, 1> tmHmCodeWords = {0x43C68};
// FireRed 1.0 names "the tutor" table by one word; which of the two it names is for the decode
// checks to tell (a tutor list never starts with 0, a bit field table always does).
constexpr std::array<std::int64_t, 1> tutorCodeWords = {0x120C30};
constexpr std::array<std::int64_t, 1> eggMovesCodeWords = {0x45C50};
constexpr std::array<std::int64_t, 1> pokedexCodeWords = {0x88E34};

// speciesTable uses the key's number as an index, so the rows must stand in the order of the
// TableKey enumerators; a new key needs its row at the same position and a larger array. Building
// the list on the first call also lets it use tmHmFields(), which is only available at run time.
const std::array<SpeciesTable, 12>& allTables() {
  static const std::array<SpeciesTable, 12> tables = {{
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
      {.key = TableKey::TutorMoves,
       .name = "tutor moves",
       .tablesKey = "tutor_moves",
       .kind = RecordKind::TutorMoves,
       .codeWords = tutorCodeWords},
      {.key = TableKey::TutorCompatibility,
       .name = "tutor compatibility",
       .tablesKey = "tutor_compatibility",
       .kind = RecordKind::TutorBits,
       .codeWords = tutorCodeWords},
      {.key = TableKey::EggMoves,
       .name = "egg moves",
       .tablesKey = "egg_moves",
       .kind = RecordKind::EggMoves,
       .codeWords = eggMovesCodeWords},
      {.key = TableKey::PokedexEntries,
       .name = "Pokédex entries",
       .tablesKey = "pokedex_entries",
       .kind = RecordKind::Pokedex,
       .count = pokedexEntryCount,
       .codeWords = pokedexCodeWords},
  }};
  return tables;
}

// The start of the offsets file's field `column`.
std::int64_t* startInColumn(TableStarts& starts, int column) {
  // The order must agree with the offsetsColumn values in the rows above: 0 base stats, 1
  // evolutions, 2 learnset pointers, 3 TM/HM. The column is not checked, so callers test for a
  // negative one first.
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
  // These are the English FireRed, LeafGreen and Emerald; other regions have other codes and give
  // false.
  return header.gameCode == "BPRE" || header.gameCode == "BPGE" || header.gameCode == "BPEE";
}

bool hasKnownCodeWords(const RomHeader& header) {
  // Stricter than hasHeaderWords: the version must match too, because places inside the code can
  // move between revisions of a game.
  return header.gameCode == codeWordGame && header.version == codeWordVersion;
}

std::optional<TableShape> tableShape(const SpeciesTable& table, const Game& game) {
  // A size in the row holds for every game, so the family is looked up only for tables whose row
  // leaves it open.
  if (table.recordSize > 0)
    return TableShape{table.recordSize, table.count};
  const FamilyShape family = familyShape(gameFamily(game.header));
  switch (table.kind) {
  case RecordKind::TutorMoves:
    // A family without tutors gets no shape at all rather than one with 0 records, so callers can
    // tell that the table does not exist.
    if (family.tutorCount > 0)
      return TableShape{2, family.tutorCount};
    break;
  case RecordKind::TutorBits:
    if (family.tutorCount > 0)
      return TableShape{family.tutorBitsSize, speciesCount};
    break;
  case RecordKind::EggMoves: {
    const std::optional<TableSpan>& given = game.tables.eggMoves;
    // The given size is in bytes and an entry takes 2, so 2000 bytes make 1000 words. A missing
    // span, or one too short for a single word, falls back to eggMovesLength.
    const std::int64_t words = given && given->size >= 2 ? given->size / 2 : eggMovesLength;
    // The cap of 16,777,216 words keeps the conversion to int from overflowing when the given size
    // is absurdly large.
    return TableShape{2, static_cast<int>(std::min<std::int64_t>(words, 1 << 24))};
  }
  case RecordKind::Pokedex:
    if (family.dexEntrySize > 0)
      return TableShape{family.dexEntrySize, table.count};
    break;
  default:
    break;
  }
  return std::nullopt;
}

std::optional<std::int64_t> givenStart(const SpeciesTable& table, const Game& game) {
  if (table.offsetsColumn >= 0) {
    // startInColumn returns a pointer for writing, which a const game cannot give, so the value is
    // looked up in a copy.
    TableStarts starts = game.starts;
    return *startInColumn(starts, table.offsetsColumn);
  }
  // A null pointer means that the key names no plain number, and the search goes on to the spans.
  // A known key without a value ends the search with an empty result.
  if (const std::optional<std::int64_t>* const start = game.tables.number(table.tablesKey))
    return *start;
  if (const std::optional<TableSpan>* const span = game.tables.span(table.tablesKey))
    return *span ? std::optional((*span)->start) : std::nullopt;
  return std::nullopt;
}

void setStart(Game& game, const SpeciesTable& table, std::int64_t start) {
  // Tests the places in the same order as givenStart. A span keeps its size when its start moves;
  // a new one gets size 0, which tableShape treats as no given length for egg moves. A table found
  // in none of the places is left unchanged.
  if (table.offsetsColumn >= 0)
    *startInColumn(game.starts, table.offsetsColumn) = start;
  else if (std::optional<std::int64_t>* const field = game.tables.number(table.tablesKey))
    *field = start;
  else if (std::optional<TableSpan>* const span = game.tables.span(table.tablesKey))
    *span = TableSpan{start, *span ? (*span)->size : 0};
}

} // namespace vendrel
