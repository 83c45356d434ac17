#pragma once

#include "cli/ExportDocument.h"
#include "cli/RomData.h"
#include "gamedata/EggMoves.h"
#include "gamedata/GameNames.h"
#include "gamedata/MoveTutors.h"
#include "gamedata/PokedexEntries.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// The tables a species has beside its records: move tutors, egg moves, the Pokédex entry. Each
// is read as a whole, as the game searches or indexes it; nothing where the game has none or
// the data folder gives no start.
struct FurtherTables {
  std::optional<TutorTables> tutors;
  std::optional<EggMovesTable> eggMoves;
  std::optional<PokedexTable> pokedex;
};

// Throws CliError naming the ROM when a table lies outside the file.
FurtherTables readFurtherTables(OpenedRom& opened);

inline constexpr std::string_view tutorsFile = "tutors.csv";
inline constexpr std::string_view eggMovesFile = "eggmoves.csv";
inline constexpr std::string_view pokedexFile = "pokedex.csv";
inline constexpr std::string_view fixedTutorsColumn = "Fixed by the game";

// The column of tutor n: "Tutor01", and the name of the move it teaches after a space.
std::string tutorCaption(const GameNames& names, const TutorTables& tutors, int tutor);

// The CSV sheets of the tables the game has, for the species given (a game without tutors has
// no tutors.csv; pokedex.csv has a row only for species with an entry).
std::vector<CsvFile> furtherCsv(const Game& game, const GameNames& names,
                                const FurtherTables& tables,
                                const std::vector<SpeciesRecord>& species);

// Adds "tutors", "fixedTutors", "eggMoves" and "pokedex" to a species' JSON object (null where
// the table was not read or, for "pokedex", the species has no entry; no "tutors" where the
// game has none).
void addFurtherJson(nlohmann::ordered_json& json, const Game& game, const GameNames& names,
                    const FurtherTables& tables, int species);

} // namespace vendrel::cli
