#pragma once

#include "cli/ExportDocument.h"
#include "cli/JsonWriter.h"
#include "cli/RomData.h"
#include "gamedata/EggMoves.h"
#include "gamedata/GameNames.h"
#include "gamedata/MoveTutors.h"
#include "gamedata/PokedexEntries.h"

#include <optional>
#include <ostream>
#include <string>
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
  std::vector<std::string> unread; // "egg moves: offset lies outside the file", for a warning
};

// A table that cannot be read (one lying past the end of a cut file) is left out and named in
// unread, so that the species' own tables still export, compare and import.
FurtherTables readFurtherTables(OpenedRom& opened);
// One warning line on err for each table in unread.
void warnOfUnreadTables(const OpenedRom& opened, const FurtherTables& tables, std::ostream& err);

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

// Writes the members "tutors", "fixedTutors", "eggMoves" and "pokedex" of a species' JSON
// object (null where the table was not read or, for "pokedex", the species has no entry; no
// "tutors" where the game has none).
void writeFurtherJson(JsonWriter& json, const Game& game, const GameNames& names,
                      const FurtherTables& tables, int species);

} // namespace vendrel::cli
