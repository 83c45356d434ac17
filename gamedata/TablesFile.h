#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendrel {

// A table given by its start and its size in bytes: "key=start,size".
struct TableSpan {
  std::int64_t start = 0;
  std::int64_t size = 0;
  friend bool operator==(const TableSpan&, const TableSpan&) = default;
};

// Further tables of one game, beyond the four of the offsets file: "inis/tables/<name>.ini"
// with the same name as the game's offsets file, one "key=value" per line. Values are decimal
// or hexadecimal after "&H"; empty lines and lines starting with '#' are skipped.
struct GameTables {
  std::optional<std::int64_t> speciesNames; // species_names: 11 bytes per species from 0
  std::optional<std::int64_t> moveNames;    // move_names: 13 bytes per move from 0
  std::optional<std::int64_t> abilityNames; // ability_names: 13 bytes per ability from 0
  std::optional<std::int64_t> nationalDex;  // national_dex: 16-bit numbers from species 1
  std::optional<std::int64_t> items;        // items: 44-byte records from item 0, name first
  std::optional<std::int64_t> itemCount;    // item_count: records in the item table
  std::optional<std::pair<std::int64_t, std::int64_t>> freeSpace; // free_space=start,end
  // 8-byte records by picture index (internal species 0..411, then the Egg and Unown B on),
  // the pointer to LZ77 data first: front_pics, back_pics, palettes, shiny_palettes.
  std::optional<TableSpan> frontPics, backPics, palettes, shinyPalettes;
  std::optional<TableSpan> eggMoves;           // egg_moves: one stream of 16-bit words
  std::optional<TableSpan> tutorMoves;         // tutor_moves: 16-bit move ids
  std::optional<TableSpan> tutorCompatibility; // tutor_compatibility: a bit field per species
  std::optional<TableSpan> pokedexEntries;     // pokedex_entries: records by national dex number
  // FireRed and LeafGreen teach three tutor moves to species their code names, not the
  // table: frenzy_plant_species, blast_burn_species, hydro_cannon_species, each a list of
  // internal species numbers separated by commas.
  std::optional<std::vector<std::int64_t>> frenzyPlantSpecies, blastBurnSpecies, hydroCannonSpecies;

  // The number of a key of the file ("species_names", "item_count", ...); nullptr for a key
  // the file does not know.
  std::optional<std::int64_t>* number(std::string_view key);
  const std::optional<std::int64_t>* number(std::string_view key) const;
  // The start and size of a key given as "start,size" ("egg_moves", ...); nullptr for others.
  std::optional<TableSpan>* span(std::string_view key);
  const std::optional<TableSpan>* span(std::string_view key) const;
};

inline constexpr int pictureRecordSize = 8;
inline constexpr int pictureTableEntries = 440;

// FireRed, LeafGreen and Emerald hold the addresses of their picture tables in these words of
// the ROM's header area, which the game reads the tables through.
inline constexpr std::int64_t frontPicsHeaderWord = 0x128;
inline constexpr std::int64_t backPicsHeaderWord = 0x12C;
inline constexpr std::int64_t palettesHeaderWord = 0x130;
inline constexpr std::int64_t shinyPalettesHeaderWord = 0x134;

inline constexpr int speciesNameSize = 11;
inline constexpr int moveNameSize = 13;
inline constexpr int abilityNameSize = 13;
inline constexpr int itemRecordSize = 44;
inline constexpr int itemNameSize = 14;
inline constexpr int moveCount = 355;
inline constexpr int abilityCount = 78;

// Throws GameDataError naming the line when the file cannot be read or a line is not a known
// key with a number.
GameTables readGameTables(const std::filesystem::path& file);

// The lines of a tables file for the numbers and the free space given (not the spans), in the
// order of the shipped files, each ended by CR LF as they are.
std::string tablesFileText(const GameTables& tables);

// The tables file beside an offsets file: inis/x.ini -> inis/tables/x.ini.
std::filesystem::path tablesFileFor(const std::filesystem::path& offsetsFile);

} // namespace vendrel
