#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vendrel {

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
};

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

// The lines of a tables file for the tables given, in the order of the shipped files, each
// ended by CR LF as they are.
std::string tablesFileText(const GameTables& tables);

// The tables file beside an offsets file: inis/x.ini -> inis/tables/x.ini.
std::filesystem::path tablesFileFor(const std::filesystem::path& offsetsFile);

} // namespace vendrel
