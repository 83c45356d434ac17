/*
 * Reads, checks and rewrites the egg-move table, a stream of halfwords in which a marker opens the
 * block of each species. readEggMoves loads the halfwords and has eggMovesOf work out what the
 * game sees for every species. planEggMoves compares an edit with that view, turns it into a new
 * stream through eggMovesWords and passes the old and new bytes on to the plan. The stream may
 * shrink but not outgrow the halfwords read, because the game's code holds the length.
 */
#include "gamedata/EggMoves.h"

#include "gamedata/HexText.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesTables.h"
#include "gamedata/TablesFile.h"

#include <algorithm>

namespace vendrel {

namespace {

// The index counts halfwords, not bytes, and the low byte comes first; the caller keeps 2 * index
// + 1 inside the bytes.
std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t index) {
  return static_cast<std::uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// The marker value itself, 20000, would be species 0 and does not count: 20001 is species 1, 20411
// species 411.
bool isSpeciesMarker(std::uint16_t word) {
  return word > eggMovesMarker && word <= eggMovesMarker + lastSpecies;
}

// The reverse of wordAt: 20001 is 0x4E21 and becomes the bytes 0x21, 0x4E.
std::vector<std::uint8_t> wordBytes(std::span<const std::uint16_t> words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  return bytes;
}

} // namespace

std::vector<std::vector<std::uint16_t>> eggMovesOf(std::span<const std::uint16_t> words,
                                                   int length) {
  // The length bounds only the search for markers, not the moves read after one; a negative length
  // finds nothing.
  const auto searched = std::min(words.size(), static_cast<std::size_t>(std::max(length, 0)));
  std::vector<std::vector<std::uint16_t>> moves(speciesCount);
  std::vector<bool> found(speciesCount, false);
  for (std::size_t at = 0; at < searched; ++at) {
    if (!isSpeciesMarker(words[at]))
      continue;
    const std::size_t species = words[at] - eggMovesMarker;
    if (found[species])
      continue; // the game stops its search at the first marker
    found[species] = true;
    // Stops after ten moves, at the end of the words, or at a value above 20000, which covers the
    // next marker and 0xFFFF alike. After a marker at index 5 it reads indices 6 to 15 at most.
    for (std::size_t next = at + 1;
         next < words.size() && next <= at + eggMovesPerSpecies && words[next] <= eggMovesMarker;
         ++next)
      moves[species].push_back(words[next]);
  }
  return moves;
}

std::string eggMovesProblem(std::span<const std::uint8_t> table) {
  const std::size_t count = table.size() / 2;
  for (std::size_t at = 0; at < count; ++at) {
    const std::uint16_t word = wordAt(table, at);
    // The first end marker settles the result: halfwords behind it are not checked. It is tested
    // before the opening marker so that an empty table gets its own message.
    if (word == eggMovesEnd)
      return at == 0 ? "the table ends before its first block" : "";
    if (at == 0 && !isSpeciesMarker(word))
      return "it opens with " + std::to_string(word) + ", no species marker";
    if (!isSpeciesMarker(word) && word >= moveCount)
      return "halfword " + std::to_string(at) + " holds " + std::to_string(word) +
             ", neither a species marker nor a move";
  }
  return "no end marker 0xFFFF within its " + std::to_string(count) + " halfwords";
}

std::optional<EggMovesTable> readEggMoves(RomSource& rom, const Game& game) {
  const SpeciesTable& table = speciesTable(TableKey::EggMoves);
  const std::optional<std::int64_t> start = givenStart(table, game);
  const std::optional<TableShape> shape = tableShape(table, game);
  if (!start || !shape)
    return std::nullopt;
  if (!rom.holds(*start, shape->extent()))
    throw GameDataError("the egg-move table at " + hexText(*start) + " lies outside the file");
  EggMovesTable read;
  read.start = *start;
  read.length = shape->count;
  // The game's reads after a marker near the end reach past the length: as far as the file
  // allows, ten halfwords more are read.
  const std::int64_t after =
      std::min<std::int64_t>(eggMovesPerSpecies, (rom.size() - *start - shape->extent()) / 2);
  // The extra halfwords are limited by what the file still holds: with 7 bytes left behind the
  // table, after is 3 and the read stays inside the file.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(shape->extent() + 2 * after));
  rom.read(*start, bytes);
  std::vector<std::uint16_t> words;
  for (std::size_t at = 0; at < bytes.size() / 2; ++at)
    words.push_back(wordAt(bytes, at));
  // The moves are worked out while words still holds the extra halfwords. Only then is it cut to
  // the table's length, which planEggMoves takes as the room it has.
  read.moves = eggMovesOf(words, read.length);
  words.resize(static_cast<std::size_t>(read.length));
  read.words = std::move(words);
  return read;
}

std::vector<std::uint16_t> eggMovesWords(const std::vector<std::vector<std::uint16_t>>& moves) {
  std::vector<std::uint16_t> words;
  for (std::size_t species = 1; species < moves.size(); ++species) {
    if (moves[species].empty())
      continue;
    words.push_back(static_cast<std::uint16_t>(eggMovesMarker + species));
    words.insert(words.end(), moves[species].begin(), moves[species].end());
  }
  words.push_back(eggMovesEnd);
  return words;
}

// An ambiguous find does not count as found where given, even when its start equals the given one.
EggMovesWriting eggMovesWriting(const FoundTable& found, bool cleanLayout) {
  return {found.start.has_value() && found.start == found.given &&
              found.how != TableFound::Ambiguous,
          cleanLayout};
}

TablePlan planEggMoves(const EggMovesTable& read,
                       const std::vector<std::vector<std::uint16_t>>& edited,
                       const EggMovesWriting& writing) {
  TablePlan plan;
  // An unchanged edit returns an empty plan before any check, so a table that may not be written
  // raises problems only once its moves are edited.
  if (edited == read.moves)
    return plan;
  // From here on problems are collected, not returned one by one, so that a single call reports
  // them all.
  if (!writing.foundWhereGiven)
    plan.problems.push_back("the egg-move table was found away from the start the tables file "
                            "gives; its length lives in the game's code, so no egg move is "
                            "written");
  if (!writing.cleanLayout)
    plan.problems.push_back("the game's tables are not in their clean layout; the egg-move "
                            "table's length lives in the game's code, so no egg move is written");
  if (edited.size() != static_cast<std::size_t>(speciesCount))
    plan.problems.push_back("egg moves are given for " + std::to_string(edited.size()) +
                            " species, not " + std::to_string(speciesCount));
  for (std::size_t species = 0; species < edited.size(); ++species) {
    const std::vector<std::uint16_t>& moves = edited[species];
    const std::string name = "species " + std::to_string(species);
    if (species == 0 && !moves.empty())
      plan.problems.push_back("species 0 has no egg-move block the game can find");
    if (moves.size() > static_cast<std::size_t>(eggMovesPerSpecies))
      plan.problems.push_back(name + " has " + std::to_string(moves.size()) +
                              " egg moves; the game reads at most " +
                              std::to_string(eggMovesPerSpecies));
    // 20000 itself passes, because eggMovesOf ends a block only above it. The break keeps it to
    // one message per species.
    for (const std::uint16_t move : moves)
      if (move > eggMovesMarker) {
        plan.problems.push_back(name + ": move " + std::to_string(move) +
                                " would read as the end of its block");
        break;
      }
  }
  // The new stream is built only from an edit without problems, so its markers and block lengths
  // are ones the game can read.
  if (!plan.problems.empty())
    return plan;
  // Each species with moves costs a marker plus its moves, and the table one end marker: two
  // species with 3 and 4 moves need 10 halfwords. A second block of the same species in the old
  // table is not carried over, as read.moves holds only the first.
  std::vector<std::uint16_t> words = eggMovesWords(edited);
  if (words.size() > read.words.size()) {
    const std::size_t missing = words.size() - read.words.size();
    plan.problems.push_back("the egg moves need " + std::to_string(words.size()) + " halfwords, " +
                            std::to_string(missing) + (missing == 1 ? " halfword" : " halfwords") +
                            " more than the table's length of " +
                            std::to_string(read.words.size()) + " in the game's code");
    return plan;
  }
  // The padding also gives the old and the new bytes the same size for the comparison.
  words.resize(read.words.size(), eggMovesEnd);
  addChangedBytes(plan.bytes, read.start, wordBytes(read.words), wordBytes(words));
  return plan;
}

} // namespace vendrel
