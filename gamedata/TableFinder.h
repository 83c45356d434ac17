#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RomLayout.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesTables.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel {

// One start proposed for a table: by the offsets or tables file, by a header word, by a code
// word. It counts only when the table's records lie inside the file and decode there.
struct TableCandidate {
  std::int64_t start = 0;
  std::vector<std::string> proposedBy; // "the offsets file", "the header word at 0x1BC", ...
  bool counts = false;
  std::string problem;            // why it does not count (empty when it counts)
  std::optional<int> namingWords; // aligned words of the file holding its address, once counted
};

enum class TableFound {
  AsGiven,   // every counting candidate lies at the start the offsets or tables file gives
  Moved,     // the file's start is not where the game points: the one named candidate is used
  Ambiguous, // words name two or more counting starts: the file's start, and writes refused
             // (unless the user's own file gives one of them: usersChoice)
  Unnamed,   // no word names any counting candidate: the file's start, as before
  NotGiven,  // neither file gives the table and nothing else counts
  Pointed,   // neither file gives the table: the one start the game's words name is used
};

// Where one table was found.
struct FoundTable {
  const SpeciesTable* table = nullptr;
  std::optional<std::int64_t> given; // the start of the offsets or tables file
  std::optional<std::int64_t> start; // the start readers use
  std::int64_t extent = 0;           // bytes from the start; 0 when the game has no such table
  TableFound how = TableFound::AsGiven;
  std::vector<TableCandidate> candidates; // one per distinct start, the given one first
  std::string note;                       // a line for the user when not AsGiven
  std::string refusal;                    // why writes are refused (Ambiguous), else empty
  bool usersChoice = false; // the words name several starts; the user's own file chose one

  const TableCandidate* candidateAt(std::int64_t at) const;
};

// A range of file offsets [first, end).
struct Extent {
  std::int64_t first = 0;
  std::int64_t end = 0;
};

struct FoundTables {
  std::vector<FoundTable> tables; // in the registry's order, the tables looked for
  bool passMade = false;          // the words of the whole file were counted

  const FoundTable* find(TableKey key) const;
  // True when any table is used away from the start the data folder gives.
  bool foundAwayFromDataFolder() const;
  // Why writes are refused: one text per ambiguous table.
  std::vector<std::string> refusals() const;
  // The whole extent of every table's start and of every other counting candidate: free space
  // for a moved learnset lies outside all of them.
  std::vector<Extent> extents() const;
};

struct FinderOptions {
  std::size_t typeCount = 0;        // base stats decode with types below this
  std::span<const TableKey> tables; // the tables to look for; empty: every one of the registry
  // Count the words even when every candidate agrees (info shows the counts); onBlock then
  // sees every block of the file in order, so one pass also serves a checksum.
  bool alwaysCount = false;
  std::function<void(std::span<const std::uint8_t>)> onBlock;
  // The shapes candidates are checked in (counts, evolutions per species, learnset format);
  // none: the clean games'.
  const RomLayout* layout = nullptr;
  // The offsets file or the tables file is the user's own (their data folder): where the game's
  // words name more than one start and that file gives one of them, it is the user's decision
  // and is read and written.
  bool usersOffsetsFile = false;
  bool usersTablesFile = false;
};

// Finds the tables as the game points to them. Reads the given starts, header and code words
// and the candidates' records; the file's words only when the candidates disagree (or
// alwaysCount). Throws GameDataError when the file cannot be read.
FoundTables findTables(RomSource& rom, const Game& game, const FinderOptions& options);

// Why the table's records at start do not decode in this game ("" when they do): the check a
// candidate passes to count, which info also makes of the start in use.
std::string tableProblem(RomSource& rom, const SpeciesTable& table, const Game& game,
                         std::int64_t start, std::size_t typeCount);

// Adds to counts[i] the aligned little-endian words of bytes that hold addresses[i] (sorted,
// no two alike); bytes begin at a multiple of 4 of the file. The one count of naming words.
void addNamingWords(std::span<const std::uint8_t> bytes, std::span<const std::uint32_t> addresses,
                    std::span<int> counts);

enum class NamedVerdict {
  One,     // exactly one counting start is named by the game's words: it is the table
  Several, // two or more are: which one the game reads is not known
  None,    // none is
};

struct NamedStarts {
  NamedVerdict verdict = NamedVerdict::None;
  std::vector<std::int64_t> named; // the counting starts named by a word, in candidate order
};

// The finder's rule between starts whose records decode, from their counted naming words.
NamedStarts namedStarts(std::span<const TableCandidate> candidates);

// The game with the starts of the found tables in place of those of its data files.
Game withFoundStarts(Game game, const FoundTables& found);

// "base stats at 0x254784, where the offsets file puts it" and the like, for info.
std::string foundText(const FoundTable& found);

} // namespace vendrel
