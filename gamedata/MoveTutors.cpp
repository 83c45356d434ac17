#include "gamedata/MoveTutors.h"

#include "gamedata/GameFamily.h"
#include "gamedata/HexText.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesTables.h"

#include <algorithm>

namespace vendrel {

namespace {

std::uint32_t unitAt(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint32_t unit = 0;
  for (int i = size - 1; i >= 0; --i)
    unit = unit << 8 | bytes[at + static_cast<std::size_t>(i)];
  return unit;
}

std::vector<std::uint8_t> unitBytes(std::uint32_t unit, int size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i)
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8 * i));
  return bytes;
}

std::string movesText(const std::vector<std::uint16_t>& moves) {
  std::string text;
  for (const std::uint16_t move : moves)
    text += (text.empty() ? "" : ", ") + std::to_string(move);
  return text.empty() ? "none" : text;
}

} // namespace

bool TutorTables::teaches(int species, int tutor) const {
  return (bits.at(static_cast<std::size_t>(species)) >> tutor & 1U) != 0;
}

std::string tutorMovesProblem(std::span<const std::uint8_t> list) {
  for (std::size_t at = 0; at + 2 <= list.size(); at += 2) {
    const std::uint32_t move = unitAt(list, at, 2);
    if (move == 0 || move >= moveCount)
      return "tutor " + std::to_string(at / 2) + " teaches " + std::to_string(move) +
             ", no move of the game";
  }
  return "";
}

std::string tutorBitsProblem(std::span<const std::uint8_t> table, int recordSize) {
  const std::uint32_t first = unitAt(table, 0, recordSize);
  return first == 0 ? "" : "species 0 has tutor bits " + hexText(first);
}

std::optional<TutorTables> readTutors(RomSource& rom, const Game& game) {
  const SpeciesTable& list = speciesTable(TableKey::TutorMoves);
  const SpeciesTable& field = speciesTable(TableKey::TutorCompatibility);
  const std::optional<TableShape> listShape = tableShape(list, game);
  const std::optional<TableShape> fieldShape = tableShape(field, game);
  const std::optional<std::int64_t> listStart = givenStart(list, game);
  const std::optional<std::int64_t> fieldStart = givenStart(field, game);
  if (!listShape || !fieldShape || !listStart || !fieldStart)
    return std::nullopt;
  TutorTables tutors;
  tutors.movesStart = *listStart;
  tutors.bitsStart = *fieldStart;
  tutors.bitsSize = fieldShape->recordSize;
  for (int tutor = 0; tutor < listShape->count; ++tutor)
    tutors.moves.push_back(rom.readWord(*listStart + std::int64_t{2} * tutor));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fieldShape->extent()));
  rom.read(*fieldStart, bytes);
  for (int species = 0; species < fieldShape->count; ++species)
    tutors.bits.push_back(
        unitAt(bytes, static_cast<std::size_t>(species) * tutors.bitsSize, tutors.bitsSize));
  return tutors;
}

std::vector<std::uint16_t> fixedTutorsOf(const Game& game, int species) {
  if (!familyShape(gameFamily(game.header)).fixedTutors)
    return {};
  const std::optional<std::vector<std::int64_t>>* const lists[] = {&game.tables.frenzyPlantSpecies,
                                                                   &game.tables.blastBurnSpecies,
                                                                   &game.tables.hydroCannonSpecies};
  std::vector<std::uint16_t> moves;
  for (std::size_t i = 0; i < fixedTutors.size(); ++i)
    if (*lists[i] &&
        std::find((*lists[i])->begin(), (*lists[i])->end(), species) != (*lists[i])->end())
      moves.push_back(fixedTutors[i].move);
  return moves;
}

TablePlan planTutorEdits(const Game& game, const TutorTables& read,
                         const std::vector<TutorEdit>& edits) {
  TablePlan plan;
  for (const TutorEdit& edit : edits) {
    const std::string species = "species " + std::to_string(edit.species);
    if (edit.species < 0 || edit.species >= static_cast<int>(read.bits.size())) {
      plan.problems.push_back(species + " has no tutor bits");
      continue;
    }
    if (static_cast<int>(edit.tutors.size()) != read.tutorCount()) {
      plan.problems.push_back(species + " gives " + std::to_string(edit.tutors.size()) +
                              " tutors; the game has " + std::to_string(read.tutorCount()));
      continue;
    }
    std::vector<std::uint16_t> fixed = fixedTutorsOf(game, edit.species);
    std::vector<std::uint16_t> given = edit.fixed;
    std::sort(fixed.begin(), fixed.end());
    std::sort(given.begin(), given.end());
    if (given != fixed) {
      plan.problems.push_back(species + ": the tutors fixed by the game are " + movesText(fixed) +
                              ", not " + movesText(edit.fixed) + "; the game's code decides them");
      continue;
    }
    const std::uint32_t was = read.bits[static_cast<std::size_t>(edit.species)];
    std::uint32_t now = was;
    for (int tutor = 0; tutor < read.tutorCount(); ++tutor)
      now = edit.tutors[static_cast<std::size_t>(tutor)] ? now | 1U << tutor : now & ~(1U << tutor);
    addChangedBytes(plan.bytes, read.bitsOffset(edit.species), unitBytes(was, read.bitsSize),
                    unitBytes(now, read.bitsSize));
  }
  std::sort(plan.bytes.begin(), plan.bytes.end(),
            [](const GuardedByte& a, const GuardedByte& b) { return a.offset < b.offset; });
  return plan;
}

} // namespace vendrel
