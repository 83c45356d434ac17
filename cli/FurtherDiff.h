#pragma once

#include "cli/FurtherSheets.h"
#include "cli/SpeciesDiff.h"

#include <optional>
#include <utility>
#include <vector>

namespace vendrel::cli {

// What one species has in the further tables, as export shows it; nothing for a table the
// game has not, or an entry the species has not.
struct FurtherValues {
  std::optional<std::vector<bool>> tutors;
  const TutorTables* tutorTables = nullptr; // the tables they were read from, naming each tutor
  std::vector<std::uint16_t> fixedTutors;
  std::optional<std::vector<std::uint16_t>> eggMoves;
  std::optional<PokedexValues> pokedex;
  std::span<const Field> pokedexFields{};
};
FurtherValues furtherValuesOf(const Game& game, const GameNames& names, const FurtherTables& tables,
                              int species);

// The further tables as diff reads them: the Pokédex as its bytes and the places of its texts,
// an entry decoded only where the two files' entries differ.
struct DiffTables {
  FurtherTables tables; // the move tutors and egg moves, no Pokédex
  std::optional<PokedexPlaces> pokedex;
};
// A table that cannot be read is left out and named in unread, as readFurtherTables does.
DiffTables readDiffTables(OpenedRom& opened);
// The same for a ROM opened beside `known`, whose tables knownTables are: the Pokédex entries
// alike byte for byte in both files, their texts too, are marked (both files' bytes compared).
DiffTables readDiffTablesBeside(OpenedRom& opened, OpenedRom& known, const DiffTables& knownTables);

// furtherValuesOf for the tables of `opened` as diff read them; the species' Pokédex entry is
// decoded from the file.
FurtherValues furtherValuesOf(OpenedRom& opened, const GameNames& names, const DiffTables& tables,
                              int species);

// The species' entries of the two ROMs' further tables are alike byte for byte (each Pokédex
// entry found by the national number of names), so that furtherChanges would find nothing; false
// leaves the question to it. b was read beside a.
bool furtherAlike(const Game& gameA, const Game& gameB, const GameNames& names, const DiffTables& a,
                  const DiffTables& b, int species);

// The fields that differ, as diff lists them: "tutors" (a tutor gained or lost), "eggMoves"
// (the list), "pokedex" (each field of the entry).
std::vector<FieldChange> furtherChanges(const GameNames& names, const FurtherValues& a,
                                        const FurtherValues& b);

// The bytes [first, end) the further tables take in the game, their texts included.
std::vector<std::pair<std::int64_t, std::int64_t>> furtherRanges(const DiffTables& tables);

} // namespace vendrel::cli
