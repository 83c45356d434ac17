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
#include <span>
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
// The same without the Pokédex, for an import whose files hold no Pokédex entries: only the
// table's place is checked, so that unread names the same tables.
FurtherTables readFurtherTablesButPokedex(OpenedRom& opened);
// One warning line on err for each table in unread.
void warnOfUnreadTables(const OpenedRom& opened, const FurtherTables& tables, std::ostream& err);

inline constexpr std::string_view tutorsFile = "tutors.csv";
inline constexpr std::string_view eggMovesFile = "eggmoves.csv";
inline constexpr std::string_view pokedexFile = "pokedex.csv";
inline constexpr std::string_view fixedTutorsColumn = "Fixed by the game";

// Tutor n's key, "Tutor01" ("Tutor001" for more than 99 tutors); its column adds the name of
// the move it teaches after a space, when the game's list is known.
std::string tutorKey(const TutorTables& tutors, int tutor);
std::string tutorCaption(const GameNames& names, const TutorTables& tutors, int tutor);
// What the tutors teach a species: the moves' names, or the tutors' keys where the list is not
// known.
std::vector<std::string> taughtByTutors(const GameNames& names, const TutorTables& tutors,
                                        int species);
// tutors.csv of the species given: a column of 0 and 1 per tutor, then the fixed tutors.
std::string tutorsSheet(const Game& game, const GameNames& names, const TutorTables& tutors,
                        std::span<const int> ids);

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
