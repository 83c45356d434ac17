#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RecordLayout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vendrel {

// The species tables Vendrel reads, one entry each; readers, the finder and the commands walk
// this list, so a new table is one more entry here plus its reader and its sheet.
enum class TableKey {
  BaseStats,
  Evolutions,
  LearnsetPointers,
  TmHm,
  SpeciesNames,
  MoveNames,
  AbilityNames,
  NationalDex,
  TutorMoves,
  TutorCompatibility,
  EggMoves,
  PokedexEntries,
};

// What a table's records hold, which decides how the finder checks that they decode.
enum class RecordKind {
  BaseStats,  // the 28-byte record of baseStatsFields
  Evolutions, // evolutionSlots entries of evolutionFields
  Pointers,   // one learnset pointer per species
  TmHm,       // the flags of tmHmFields()
  Names,      // a name in the games' characters, ended by 0xFF within the record
  DexNumbers, // one 16-bit national dex number per species from species 1
  TutorMoves, // one 16-bit move id per tutor
  TutorBits,  // one bit field per species, bit n for tutor n; species 0 has none
  EggMoves,   // one stream of 16-bit words: 20000 + species, its moves, ..., 0xFFFF
  Pokedex,    // one entry per national dex number from 0, whose entry 0 has no size
};

// A word of FireRed (US) 1.0's code that holds a table's address: the game reads the table
// through it, and a hack that moves the table rewrites it.
inline constexpr std::string_view codeWordGame = "BPRE";
inline constexpr std::uint8_t codeWordVersion = 0;

struct SpeciesTable {
  TableKey key = TableKey::BaseStats;
  std::string_view name{};       // "base stats", as messages name the table
  std::string_view csvSheet{};   // the CSV file of export and import ("" for the name tables)
  std::string_view jsonMember{}; // the species' JSON member ("" for the name tables)
  std::string_view tablesKey{};  // key of the tables file; "" for the offsets file's four
  int offsetsColumn = -1;        // field of the offsets file, -1 for the tables file's
  RecordKind kind = RecordKind::BaseStats;
  std::span<const Field> fields{}; // every field of one record (empty for names and pointers)
  int recordSize = 0;              // 0: the game decides (tableShape)
  int count = speciesCount;        // records from the table's start
  int nameSize = 0;                // bytes of a name in the record (names only)
  std::string_view expectFirst{};  // what record 0 reads as (names only; "" for none)
  std::optional<std::int64_t> headerWord{};  // FireRed, LeafGreen, Emerald: the word naming it
  std::span<const std::int64_t> codeWords{}; // FireRed 1.0: words of the code that name it

  // The bytes of the records from the start, where the table's size is its own (0 where
  // the game decides it: see tableShape).
  std::int64_t extent() const { return std::int64_t{recordSize} * count; }
};

// How many records of what size a table has in one game.
struct TableShape {
  int recordSize = 0;
  int count = 0;
  std::int64_t extent() const { return std::int64_t{recordSize} * count; }
};

inline constexpr int pokedexEntryCount = 387; // national dex numbers 0 to 386
// The egg-move table's length in halfwords when the tables file gives no size: the length the
// games' code searches.
inline constexpr int eggMovesLength = 0x8E6 / 2;

// Every table, in the order info lists them.
std::span<const SpeciesTable> speciesTables();
const SpeciesTable& speciesTable(TableKey key);

// The table's shape in the game; nothing when the game has no such table (Ruby and Sapphire
// have no move tutors) or its family is not known.
std::optional<TableShape> tableShape(const SpeciesTable& table, const Game& game);

// The games whose header words 0x144 to 0x1C0 name tables: FireRed, LeafGreen, Emerald.
bool hasHeaderWords(const RomHeader& header);
// FireRed (US) 1.0, whose code words are known.
bool hasKnownCodeWords(const RomHeader& header);

// Where the offsets or tables file puts the table's record 0; nothing when it gives none.
std::optional<std::int64_t> givenStart(const SpeciesTable& table, const Game& game);

// Puts the table's record 0 at start in place of what the data folder gives.
void setStart(Game& game, const SpeciesTable& table, std::int64_t start);

} // namespace vendrel
