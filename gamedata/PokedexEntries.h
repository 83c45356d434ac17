#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/RomSource.h"
#include "gamedata/TableFinder.h"
#include "gamedata/TablePlan.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel {

// An entry's category: at most 11 of the game's characters and 0xFF, padded with 0x00.
inline constexpr int dexCategorySize = 12;
inline constexpr int dexCategoryLetters = dexCategorySize - 1;
inline constexpr int dexDescriptionPointer = 0x10; // the first page's pointer in every game
inline constexpr int dexSecondPointer = 0x14;      // FireRed, LeafGreen, Ruby, Sapphire
inline constexpr int longestDexText = 1024;        // bytes before an end byte must come

// The number fields of an entry, after its category and pointers: height (decimetres), weight
// (hectograms), and the scale and offset fields, raw. By record size: 36 or 32 bytes.
std::span<const Field> pokedexFields(int entrySize);

// A text behind an entry's pointer.
struct DexText {
  std::uint32_t pointer = 0;
  bool read = false;               // read up to its end byte
  std::string text;                // 0xFE as "\n"
  std::vector<std::uint8_t> bytes; // as stored, with the end byte (when read)
  std::string problem;             // why it was not read

  std::int64_t offset() const { return std::int64_t{pointer} - cartridgeAddress; }
  std::int64_t end() const { return offset() + static_cast<std::int64_t>(bytes.size()); }
};

struct PokedexEntry {
  int national = 0;
  std::vector<std::uint8_t> record; // the entry's bytes
  std::string category;
  DexText description;
  std::optional<DexText> secondPage; // Ruby and Sapphire: the description's second page
  std::optional<DexText> unusedText; // FireRed and LeafGreen: a text the game does not show
};

struct PokedexTable {
  std::int64_t start = 0;
  int entrySize = 0;
  bool twoPages = false;
  std::vector<PokedexEntry> entries; // by national dex number 0..386

  std::int64_t entryOffset(int national) const {
    return start + std::int64_t{entrySize} * national;
  }
  std::span<const Field> fields() const { return pokedexFields(entrySize); }
  // The places of every text the entries point to, for free space to keep clear of.
  std::vector<Extent> textExtents() const;
};

// Why a table's bytes do not decode ("" when they do): entry 0 has height and weight 0.
std::string pokedexProblem(std::span<const std::uint8_t> table);

// Reads the entries and their texts where the game (with its found starts) puts the table;
// nothing when the game has none or the data folder gives no start. A text that cannot be read
// is noted in its problem. Throws GameDataError when the table lies outside the file.
std::optional<PokedexTable> readPokedex(RomSource& rom, const Game& game);
// What readPokedex checks of the table's place alone, without reading it: throws the same
// GameDataError when the table lies outside the file.
void checkPokedexPlace(RomSource& rom, const Game& game);

// Where a text behind an entry's pointer lies, its bytes not kept.
struct DexTextPlace {
  std::uint32_t pointer = 0;
  std::uint32_t size = 0; // bytes with the end byte; 0 when the text does not read

  bool read() const { return size != 0; }
  std::int64_t offset() const { return std::int64_t{pointer} - cartridgeAddress; }
  std::int64_t end() const { return offset() + std::int64_t{size}; }
  friend bool operator==(const DexTextPlace&, const DexTextPlace&) = default;
};

// The table's bytes and the places of its texts, nothing decoded: what tells two files' tables
// apart and which bytes they take, for a comparison that decodes only the entries that differ.
struct PokedexPlaces {
  std::int64_t start = 0;
  int entrySize = 0;
  bool twoPages = false;
  int count = 0;
  std::vector<std::uint8_t> records; // the entries' bytes, one after another
  // textsPerEntry() per entry: the description, then the text of the second pointer.
  std::vector<DexTextPlace> texts;
  // Read beside another file: entry n holds the same bytes, its texts too, in both files.
  std::vector<bool> asKnown;

  int textsPerEntry() const;
  std::span<const std::uint8_t> record(int national) const;
  std::span<const DexTextPlace> textsOf(int national) const;
  std::int64_t end() const { return start + std::int64_t{entrySize} * count; }
  // As PokedexTable::textExtents: the places of the texts that read.
  std::vector<Extent> textExtents() const;
};

// What readPokedex reads, without decoding or keeping the texts: the same checks, the same
// reads of the file and the same GameDataError when the table lies outside it.
std::optional<PokedexPlaces> readPokedexPlaces(RomSource& rom, const Game& game);
// The same for a file beside knownRom, from which readPokedexPlaces read `known`: where both
// games place the table alike, an entry whose record and texts hold the same bytes in both
// files is marked in asKnown (both files' bytes are read and compared).
std::optional<PokedexPlaces> readPokedexPlacesBeside(RomSource& rom, const Game& game,
                                                     RomSource& knownRom,
                                                     const PokedexPlaces& known);
// One entry as readPokedex reads it, its texts decoded from `rom`, the file `places` were read
// from.
PokedexEntry readPokedexEntry(RomSource& rom, const PokedexPlaces& places, int national);

// The entry of an internal species: its national dex number when that is 386 or less.
std::optional<int> pokedexEntryOf(const std::vector<std::optional<int>>& nationalDex, int species);

// What an export shows and an import gives for one entry.
struct PokedexValues {
  int national = 0;
  std::string category;
  std::vector<std::uint32_t> fields; // in the order of pokedexFields
  std::string description;
  std::optional<std::string> secondPage; // Ruby and Sapphire
  friend bool operator==(const PokedexValues&, const PokedexValues&) = default;
};
PokedexValues pokedexValues(const PokedexTable& table, const PokedexEntry& entry);
// The same for an entry of entrySize bytes.
PokedexValues pokedexValues(int entrySize, const PokedexEntry& entry);

// Free space for texts that must move: runs of 0xFF bytes the caller found in the game's free
// range, outside every list it knows; the plan keeps clear of every Pokédex text itself.
struct TextRoom {
  bool repoint = false;
  std::vector<Extent> freeRuns;
};

struct MovedText {
  int national = 0;
  int page = 1;
  std::int64_t offset = 0;
  std::int64_t size = 0; // bytes with the end byte
};

struct PokedexPlan : TablePlan {
  std::vector<std::string> needsRepoint;  // texts that fit in place only with a repoint
  std::vector<MovedText> moved;           // texts placed into free space
  std::vector<std::int64_t> pointerBytes; // bytes of pointers set to a moved text
};

// Category, the number fields and a text no longer than the old one where no other pointer
// reaches its bytes are written in place (the end byte after the text); a longer or shared text
// goes into free space when room.repoint, with its pointer set, else it needs a repoint. A
// category of more than 11 characters, a character the game lacks or a field value that does
// not fit are problems.
PokedexPlan planPokedex(const PokedexTable& read, const std::vector<PokedexValues>& edited,
                        const TextRoom& room);

} // namespace vendrel
