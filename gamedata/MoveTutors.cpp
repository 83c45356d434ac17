/*
 * Reads a game's move tutor tables and plans changes to them. readTutors settles the row width and
 * species count, then loads the tutor list and every species' row into a TutorTables.
 * planTutorEdits compares edits with those stored rows and gives back guarded bytes along with a
 * text for each edit it refuses. Fixed tutors have no bit in the rows, so fixedTutorsOf finds them
 * in the game's tables and the planner only checks that they are unchanged.
 */
#include "gamedata/MoveTutors.h"

#include "gamedata/GameFamily.h"
#include "gamedata/HexText.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesTables.h"

#include <algorithm>
#include <stdexcept>

namespace vendrel {

namespace {

// Builds a little-endian number from its highest byte down: 52 01 with size 2 gives 0x152, move
// 338. The caller makes sure that size is at most 4 and that the bytes are there.
std::uint32_t unitAt(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint32_t unit = 0;
  for (int i = size - 1; i >= 0; --i)
    unit = unit << 8 | bytes[at + static_cast<std::size_t>(i)];
  return unit;
}

std::string movesText(const std::vector<std::uint16_t>& moves) {
  std::string text;
  for (const std::uint16_t move : moves)
    text += (text.empty() ? "" : ", ") + std::to_string(move);
  return text.empty() ? "none" : text;
}

} // namespace

// Tutor 10 is bit 2 of the row's byte 1. Only the species is checked, by row; the tutor must lie
// within the row's bits.
bool TutorTables::teaches(int species, int tutor) const {
  return (row(species)[static_cast<std::size_t>(tutor / 8)] >> tutor % 8 & 1U) != 0;
}

std::span<const std::uint8_t> TutorTables::row(int species) const {
  if (species < 0 || species >= speciesCount)
    throw std::out_of_range("species " + std::to_string(species) + " has no tutor row");
  return std::span<const std::uint8_t>(rows).subspan(static_cast<std::size_t>(species) *
                                                         static_cast<std::size_t>(bitsSize),
                                                     static_cast<std::size_t>(bitsSize));
}

std::string tutorMovesProblem(std::span<const std::uint8_t> list) {
  // The bound takes whole two-byte entries, so an odd last byte is left out.
  for (std::size_t at = 0; at + 2 <= list.size(); at += 2) {
    const std::uint32_t move = unitAt(list, at, 2);
    if (move == 0 || move >= moveCount)
      return "tutor " + std::to_string(at / 2) + " teaches " + std::to_string(move) +
             ", no move of the game";
  }
  return "";
}

std::string tutorBitsProblem(std::span<const std::uint8_t> table, int recordSize) {
  // Rows of up to 32 bits are named by their value, wider ones by their first set bit.
  if (recordSize <= 4) {
    // Only the first row is looked at, so the table must hold at least recordSize bytes.
    const std::uint32_t first = unitAt(table, 0, recordSize);
    return first == 0 ? "" : "species 0 has tutor bits " + hexText(first);
  }
  for (std::size_t bit = 0; bit < static_cast<std::size_t>(recordSize) * 8; ++bit)
    if ((table[bit / 8] >> bit % 8 & 1) != 0)
      return "species 0 has tutor bit " + std::to_string(bit) + " set";
  return "";
}

std::optional<TutorTables> readTutors(RomSource& rom, const Game& game, const RomLayout* layout) {
  const SpeciesTable& list = speciesTable(TableKey::TutorMoves);
  const SpeciesTable& field = speciesTable(TableKey::TutorCompatibility);
  const std::optional<TableShape> listShape = tableShape(list, game);
  const std::optional<TableShape> fieldShape = tableShape(field, game);
  const std::optional<std::int64_t> listStart = givenStart(list, game);
  const std::optional<std::int64_t> fieldStart = givenStart(field, game);
  if (!fieldShape || !fieldStart)
    return std::nullopt;
  // From here the bit table's place is known. The list may still lack a start, which matters only
  // when the rows have the game's own width.
  TutorTables tutors;
  tutors.movesStart = listStart.value_or(0);
  tutors.bitsStart = *fieldStart;
  // A layout's row width and species count take precedence over the game's own, while the start
  // still comes from the game.
  tutors.bitsSize = layout != nullptr ? layout->tutorRowSize : fieldShape->recordSize;
  tutors.speciesCount = layout != nullptr ? layout->speciesCount : fieldShape->count;
  if (tutors.bitsSize == 0)
    return std::nullopt;
  if (tutors.bitsSize != 2 && tutors.bitsSize != 4 && tutors.bitsSize != 16)
    throw GameDataError("tutor rows of " + std::to_string(tutors.bitsSize) +
                        " bytes are not read (2, 4 or 16)");
  if (tutors.bitsSize == fieldShape->recordSize) {
    if (!listShape || !listStart)
      return std::nullopt; // the game's rows name the tutors of a list the data folder lacks
    // The list's count, not the row's width, decides how many tutors there are; row bits beyond it
    // name no tutor.
    for (int tutor = 0; tutor < listShape->count; ++tutor)
      tutors.moves.push_back(rom.readWord(*listStart + std::int64_t{2} * tutor));
  } else {
    // Each bit counts as a tutor with move 0, so 16-byte rows give 128 tutors and tutorCount still
    // matches what an edit must supply.
    tutors.movesKnown = false;
    tutors.moves.assign(static_cast<std::size_t>(tutors.bitsSize) * 8, 0);
  }
  tutors.rows.resize(static_cast<std::size_t>(tutors.bitsSize) *
                     static_cast<std::size_t>(tutors.speciesCount));
  rom.read(*fieldStart, tutors.rows);
  return tutors;
}

std::vector<std::uint16_t> fixedTutorsOf(const Game& game, int species) {
  if (!familyShape(gameFamily(game.header)).fixedTutors)
    return {};
  // These stand in the order of fixedTutors, because the loop below pairs them by index; a change
  // to one order needs the same change to the other.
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

// A refused edit adds a problem and no bytes, while the remaining edits still add theirs. A plan
// can therefore hold both, and problems must be looked at before the bytes are used.
TablePlan planTutorEdits(const Game& game, const TutorTables& read,
                         const std::vector<TutorEdit>& edits) {
  TablePlan plan;
  for (const TutorEdit& edit : edits) {
    const std::string species = "species " + std::to_string(edit.species);
    if (edit.species < 0 || edit.species >= read.speciesCount) {
      plan.problems.push_back(species + " has no tutor bits");
      continue;
    }
    if (static_cast<int>(edit.tutors.size()) != read.tutorCount()) {
      plan.problems.push_back(species + " gives " + std::to_string(edit.tutors.size()) +
                              " tutors; the game has " + std::to_string(read.tutorCount()));
      continue;
    }
    // Both sides are sorted copies, so the order in which an import names the fixed tutors does
    // not matter, but a missing, extra or repeated move does.
    std::vector<std::uint16_t> fixed = fixedTutorsOf(game, edit.species);
    std::vector<std::uint16_t> given = edit.fixed;
    std::sort(fixed.begin(), fixed.end());
    std::sort(given.begin(), given.end());
    if (given != fixed) {
      plan.problems.push_back(species + ": the tutors fixed by the game are " + movesText(fixed) +
                              ", not " + movesText(edit.fixed) + "; the game's code decides them");
      continue;
    }
    const std::span<const std::uint8_t> was = read.row(edit.species);
    // Starting from the stored row keeps the bits beyond tutorCount, which the loop does not
    // touch.
    std::vector<std::uint8_t> now(was.begin(), was.end());
    for (int tutor = 0; tutor < read.tutorCount(); ++tutor) {
      // For tutor 10 the mask is 0x04 in byte 1; a true flag sets that bit and a false one clears
      // it.
      const auto bit = static_cast<std::uint8_t>(1U << tutor % 8);
      std::uint8_t& byte = now[static_cast<std::size_t>(tutor / 8)];
      byte = static_cast<std::uint8_t>(edit.tutors[static_cast<std::size_t>(tutor)] ? byte | bit
                                                                                    : byte & ~bit);
    }
    addChangedBytes(plan.bytes, read.bitsOffset(edit.species),
                    std::vector<std::uint8_t>(was.begin(), was.end()), now);
  }
  // Edits may come in any species order; the plan's bytes are put in file order.
  std::sort(plan.bytes.begin(), plan.bytes.end(),
            [](const GuardedByte& a, const GuardedByte& b) { return a.offset < b.offset; });
  return plan;
}

} // namespace vendrel
