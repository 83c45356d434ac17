/*
 * Compares the table starts given by the offsets file with those found in the ROM and turns the
 * first disagreement into a phrase that the caller puts after the file name. The starts go into a
 * Game, findTables() looks for the four tables, and the loop returns at the first one that is
 * moved or undecided. An empty result lets the load go on.
 */
#include "core/MovedTables.h"

#include "gamedata/HexText.h"
#include "gamedata/RomSource.h"
#include "gamedata/TableFinder.h"

#include <array>

namespace vendrel {

namespace {

constexpr std::array<TableKey, 4> windowTables = {TableKey::BaseStats, TableKey::Evolutions,
                                                  TableKey::LearnsetPointers, TableKey::TmHm};

// Begins with a semicolon because it is appended to a complete reason; the caller adds the full
// stop.
constexpr const char* userOffsetsHint =
    "; an offsets file of your own in the user data folder ($XDG_DATA_HOME/vendrel/inis, by "
    "default ~/.local/share/vendrel/inis) that names where the game reads the tables loads it";

} // namespace

std::string movedTablesReason(const std::string& file, const RomHeader& header,
                              const OffsetsFor& offsets, std::size_t typeCount,
                              bool usersOffsetsFile) {
  Game game;
  game.header = header;
  game.offsetsFile = offsets.path;
  try {
    game.starts = startsOf(offsets);
  } catch (const GameDataError&) {
    return "";
  }
  FileRomSource rom(file);
  FinderOptions options;
  options.typeCount = typeCount;
  options.tables = windowTables;
  options.usersOffsetsFile = usersOffsetsFile;
  const FoundTables found = findTables(rom, game, options);
  std::string offsetsName = "\"";
  offsetsName.append(offsets.path.filename().string()).append("\"");
  for (const FoundTable& table : found.tables) {
    const std::string name = std::string(table.table->name) + " table";
    if (table.how == TableFound::Moved)
      return "has its " + name + " where the game's words point, at " + hexText(*table.start) +
             ", not at " + hexText(*table.given) + " where " + offsetsName + " puts it" +
             userOffsetsHint;
    if (table.how == TableFound::Ambiguous && !table.usersChoice) {
      std::string starts;
      // Only starts that count and that at least one word names are listed; a missing namingWords
      // is taken as 0 and drops out. Two such starts are joined as "A and B".
      for (const TableCandidate& candidate : table.candidates)
        if (candidate.counts && candidate.namingWords.value_or(0) > 0)
          starts.append(starts.empty() ? "" : " and ").append(hexText(candidate.start));
      return "has more than one start of its " + name + " that the game's words name, " + starts +
             " (" + offsetsName + " puts it at " + hexText(*table.given) + ")" + userOffsetsHint;
    }
  }
  return "";
}

} // namespace vendrel
