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

// The species' entries of the two ROMs' further tables are alike byte for byte and text for
// text (each Pokédex entry found by the national number of names), so that furtherChanges would
// find nothing; false leaves the question to it.
bool furtherAlike(const Game& gameA, const Game& gameB, const GameNames& names,
                  const FurtherTables& a, const FurtherTables& b, int species);

// The fields that differ, as diff lists them: "tutors" (a tutor gained or lost), "eggMoves"
// (the list), "pokedex" (each field of the entry).
std::vector<FieldChange> furtherChanges(const GameNames& names, const FurtherValues& a,
                                        const FurtherValues& b);

// The bytes [first, end) the further tables take in the game, their texts included.
std::vector<std::pair<std::int64_t, std::int64_t>> furtherRanges(const FurtherTables& tables);

} // namespace vendrel::cli
