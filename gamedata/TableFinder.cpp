/*
 * Decides where each species table of a ROM starts when data files, header words and code words
 * may disagree. findTables collects the proposed starts, tests whether records decode there,
 * counts the file's words that hold the surviving addresses if doubt remains, and has resolve
 * settle on a start, a note and perhaps a refusal. These steps share the fields of FoundTable and
 * its candidates, so order matters: counts is set before namingWords, and both before resolve.
 * tableProblem makes the record check for a single start, while withFoundStarts and foundText pass
 * the outcome on to a Game and to the user.
 */
#include "gamedata/TableFinder.h"

#include "gamedata/EggMoves.h"
#include "gamedata/GameNames.h"
#include "gamedata/HexText.h"
#include "gamedata/LayoutRecords.h"
#include "gamedata/MoveTutors.h"
#include "gamedata/PokedexEntries.h"
#include "gamedata/SpeciesRecords.h"

#include <algorithm>
#include <cstring>

namespace vendrel {

// The pointer leads into the candidates vector, so it must not be used after a candidate is added
// or the FoundTable is gone.
const TableCandidate* FoundTable::candidateAt(std::int64_t at) const {
  for (const TableCandidate& candidate : candidates)
    if (candidate.start == at)
      return &candidate;
  return nullptr;
}

// Gives nullptr for a table left out of FinderOptions::tables; one the game does not have is still
// listed, with extent 0 and no start.
const FoundTable* FoundTables::find(TableKey key) const {
  for (const FoundTable& found : tables)
    if (found.table->key == key)
      return &found;
  return nullptr;
}

// Pointed does not count as away, since there the data folder gave no start to differ from.
bool FoundTables::foundAwayFromDataFolder() const {
  return std::any_of(tables.begin(), tables.end(),
                     [](const FoundTable& found) { return found.how == TableFound::Moved; });
}

std::vector<std::string> FoundTables::refusals() const {
  std::vector<std::string> texts;
  for (const FoundTable& found : tables)
    if (!found.refusal.empty())
      texts.push_back(found.refusal);
  return texts;
}

std::vector<Extent> FoundTables::extents() const {
  std::vector<Extent> all;
  for (const FoundTable& found : tables) {
    // One size serves all candidates of a table: with extent 0x200, a start of 0x1000 gives the
    // range [0x1000, 0x1200).
    const std::int64_t size = found.extent;
    // The start in use is kept clear even if its records do not decode; another candidate must
    // count to be added. An empty start compares unequal to every number, so then all counting
    // candidates are added below.
    if (found.start)
      all.push_back({*found.start, *found.start + size});
    for (const TableCandidate& candidate : found.candidates)
      if (candidate.counts && candidate.start != found.start)
        all.push_back({candidate.start, candidate.start + size});
  }
  return all;
}

namespace {

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Only the first problem of a record is passed on, and "" stands for a record that decodes, which
// is what the callers test for.
std::string recordProblem(int record, const std::vector<std::string>& problems) {
  return problems.empty() ? "" : "record " + std::to_string(record) + ": " + problems.front();
}

// Why the records of a layout other than the clean one at start do not decode, or "" when
// they do: evolutions by the layout's entries and species, learnsets in its format.
std::string layoutRecordsProblem(RomSource& rom, const SpeciesTable& table, std::int64_t start,
                                 const RomLayout& layout) {
  const std::int64_t extent = layoutExtent(table, layout);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(extent));
  rom.read(start, bytes);
  // Evolution blocks take their size from the layout because it may hold another number of entries
  // per species. The extent must be a whole number of records, as subspan takes a full one each
  // time.
  const auto size = static_cast<std::size_t>(
      table.kind == RecordKind::Evolutions ? layout.evolutionBlockBytes() : table.recordSize);
  for (std::size_t record = 0; record * size < bytes.size(); ++record) {
    const std::span<const std::uint8_t> recordBytes =
        std::span<const std::uint8_t>(bytes).subspan(record * size, size);
    std::vector<std::string> problems;
    // The pointer's range is tested before the learnset is read, because the file offset is the
    // pointer less cartridgeAddress. A pointer declared in one else-if condition stays in scope in
    // the next, which is how the last branch can use it.
    if (table.kind == RecordKind::Evolutions)
      problems = layoutEvolutionProblems(recordBytes, layout);
    else if (const std::uint32_t pointer =
                 std::uint32_t{recordBytes[0]} | std::uint32_t{recordBytes[1]} << 8 |
                 std::uint32_t{recordBytes[2]} << 16 | std::uint32_t{recordBytes[3]} << 24;
             pointer < cartridgeAddress || pointer > lastCartridgeAddress)
      problems.push_back("learnset pointer " + hexText(pointer, 8) + " is no cartridge address");
    else if (const DecodedLearnset list = readLearnsetAt(
                 rom, std::int64_t{pointer} - cartridgeAddress, layout.learnsetFormat);
             !list.ended)
      problems.push_back("learnset at " + hexText(std::int64_t{pointer} - cartridgeAddress) + ": " +
                         list.problem);
    if (!problems.empty())
      return recordProblem(static_cast<int>(record), problems);
  }
  return "";
}

// Why the table's records at start do not decode, or "" when they do.
std::string recordsProblem(RomSource& rom, const SpeciesTable& table, const TableShape& shape,
                           std::int64_t start, std::int64_t extent, const FinderOptions& options) {
  // Tested first because the extent later sizes a buffer, where a negative value would turn into a
  // huge unsigned one.
  if (extent <= 0)
    return "the layout gives the " + std::string(table.name) + " table no records";
  // Must come before the reads below: a proposed start is just a number from a data file or a
  // word, and may point past the end of the file.
  if (!rom.holds(start, extent))
    return "the table at " + hexText(start) + " lies outside the file";
  const RomLayout* layout = options.layout;
  // Only evolutions and pointers go to the layout's own check; other kinds continue below with the
  // extent the caller worked out.
  if (layout != nullptr && !layout->isClean() &&
      (table.kind == RecordKind::Evolutions || table.kind == RecordKind::Pointers))
    return layoutRecordsProblem(rom, table, start, *layout);
  const std::size_t typeCount = options.typeCount;
  NamesOrigin origin;
  if (table.kind == RecordKind::Names) {
    NamesTable names = namesTableOf(table, start);
    // The count follows the extent, so a layout with more entries has all of them checked: 4532
    // bytes of 11-byte names make 412 records.
    names.count = extent / table.recordSize;
    return readNamesTable(rom, names, origin) ? "" : origin.note;
  }
  // An empty result means the table could not be read, and origin.note then says why.
  if (table.kind == RecordKind::DexNumbers)
    return readNationalDex(rom, start, origin).empty() ? origin.note : "";
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(extent));
  rom.read(start, bytes);
  if (table.kind == RecordKind::TutorMoves)
    return tutorMovesProblem(bytes);
  // The row size comes from the layout when there is one, otherwise from the game's own shape,
  // since the bytes alone do not show where a row ends.
  if (table.kind == RecordKind::TutorBits)
    return tutorBitsProblem(bytes, layout != nullptr ? layout->tutorRowSize : shape.recordSize);
  if (table.kind == RecordKind::EggMoves)
    return eggMovesProblem(bytes);
  if (table.kind == RecordKind::Pokedex)
    return pokedexProblem(bytes);
  const auto size = static_cast<std::size_t>(table.recordSize);
  for (int record = 0; record < extent / table.recordSize; ++record) {
    const std::span<const std::uint8_t> recordBytes =
        std::span<const std::uint8_t>(bytes).subspan(record * size, size);
    // A kind that no branch here names leaves the problem empty, so its start passes once the
    // extent lies inside the file.
    std::string problem;
    if (table.kind == RecordKind::BaseStats)
      problem = recordProblem(record, baseStatsProblems(recordBytes, typeCount));
    else if (table.kind == RecordKind::Evolutions)
      problem = recordProblem(record, evolutionProblems(recordBytes));
    else if (table.kind == RecordKind::Pointers) {
      // Just the pointer is filled in, little-endian from the record's four bytes; what
      // readLearnset leaves in unreadable decides whether the record passes.
      SpeciesRecord species;
      species.learnsetPointer = std::uint32_t{recordBytes[0]} | std::uint32_t{recordBytes[1]} << 8 |
                                std::uint32_t{recordBytes[2]} << 16 |
                                std::uint32_t{recordBytes[3]} << 24;
      readLearnset(rom, species);
      problem = recordProblem(record, species.unreadable);
    }
    if (!problem.empty())
      return problem;
  }
  return "";
}

// Keeps one candidate per distinct start. If the offsets file and the header word both give
// 0x254784, there is one candidate with two proposers, and findTables can treat the table as
// undisputed.
void propose(FoundTable& found, std::int64_t start, std::string by) {
  for (TableCandidate& candidate : found.candidates)
    if (candidate.start == start) {
      candidate.proposedBy.push_back(std::move(by));
      return;
    }
  found.candidates.push_back({start, {std::move(by)}, false, "", std::nullopt});
}

// A word of the file that holds a cartridge address proposes the table at its target.
void proposeWordTarget(RomSource& rom, FoundTable& found, std::int64_t at, const char* what) {
  if (!rom.holds(at, 4))
    return;
  const std::uint32_t word = rom.readDword(at);
  // A word outside the cartridge range proposes nothing. One inside it may still point past the
  // end of the file, which recordsProblem finds out later.
  if (word < cartridgeAddress || word > lastCartridgeAddress)
    return;
  propose(found, std::int64_t{word} - cartridgeAddress, std::string(what) + " at " + hexText(at));
}

FoundTable candidatesOf(RomSource& rom, const Game& game, const SpeciesTable& table,
                        const RomLayout* layout) {
  FoundTable found;
  // Only the address is kept, so the registry entry must outlive the FoundTable.
  found.table = &table;
  const std::optional<TableShape> shape = tableShape(table, game);
  if (!shape)
    return found; // the game has no such table: nothing is looked for
  found.extent =
      layout != nullptr && layoutShapes(table) ? layoutExtent(table, *layout) : shape->extent();
  // Proposed before any word so that the given start is the first candidate; resolve and foundText
  // go through the candidates in this order.
  found.given = givenStart(table, game);
  if (found.given)
    propose(found, *found.given, table.offsetsColumn >= 0 ? "the offsets file" : "the tables file");
  if (table.headerWord && hasHeaderWords(game.header))
    proposeWordTarget(rom, found, *table.headerWord, "the header word");
  // The code words sit at fixed offsets, so they are read only for games whose header says those
  // offsets are known.
  if (hasKnownCodeWords(game.header))
    for (const std::int64_t at : table.codeWords)
      proposeWordTarget(rom, found, at, "the code word");
  return found;
}

// True when the table needs the words of the file counted to decide where it lies.
bool needsCount(const FoundTable& found) {
  for (const TableCandidate& candidate : found.candidates)
    if (candidate.counts && candidate.start != found.given)
      return true;
  return false;
}

// The aligned little-endian word `index` of the bytes.
std::uint32_t wordOf(std::span<const std::uint8_t> bytes, std::int64_t index) {
  const std::size_t at = static_cast<std::size_t>(index) * 4;
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// True when any of the 16 little-endian words from `bytes` has a top byte of 0x08 or 0x09.
bool anyCartridgeAddress(const std::uint8_t* bytes) {
  std::uint32_t words[16];
  std::memcpy(words, bytes, sizeof words); // the machines Vendrel runs on are little-endian
  std::uint32_t any = 0;
  for (const std::uint32_t word : words)
    any |= static_cast<std::uint32_t>((word >> 25) == (cartridgeAddress >> 25));
  return any != 0;
}

// One pass over the file: for each address, the aligned 32-bit words that hold it.
std::vector<int> countNamingWords(RomSource& rom, const std::vector<std::uint32_t>& addresses,
                                  const FinderOptions& options) {
  std::vector<int> counts(addresses.size(), 0);
  constexpr std::int64_t blockSize = 1 << 20; // a multiple of 4 keeps words aligned
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(blockSize, rom.size())));
  for (std::int64_t offset = 0; offset < rom.size();) {
    // The last block may be shorter, and the buffer is reused, so the span is cut to the bytes
    // just read; otherwise words left from the block before would be counted again.
    const std::int64_t count = std::min(blockSize, rom.size() - offset);
    const std::span<std::uint8_t> bytes(block.data(), static_cast<std::size_t>(count));
    rom.read(offset, bytes);
    if (options.onBlock)
      options.onBlock(bytes);
    addNamingWords(bytes, addresses, counts);
    offset += count;
  }
  return counts;
}

// The tests run from the least doubtful case to the most, and each relies on the earlier ones
// having returned: after the verdicts One and None, only Several is left.
void resolve(FoundTable& found, bool passMade, const FinderOptions& options) {
  const std::string name(found.table->name);
  const std::string givenText = found.given ? hexText(*found.given) : std::string("none");
  // Set before any test, so a branch that returns without touching start keeps the data folder's
  // one, or none if it gave none.
  found.start = found.given;
  const bool anyCounts =
      std::any_of(found.candidates.begin(), found.candidates.end(),
                  [](const TableCandidate& candidate) { return candidate.counts; });
  const NamedStarts byWords = namedStarts(found.candidates);
  // These pointers lead into found.candidates, which must not grow or be reordered while they are
  // in use.
  std::vector<const TableCandidate*> named;
  for (const std::int64_t start : byWords.named)
    named.push_back(found.candidateAt(start));
  // With nothing that decodes there is no better start to offer, so the given one stays. A note is
  // added only if several starts were tried and all failed.
  if (!anyCounts) {
    found.how = found.given ? TableFound::AsGiven : TableFound::NotGiven;
    if (found.candidates.size() > 1)
      found.note =
          "no start of the " + name + " table decodes; the data folder's " + givenText + " is read";
    return;
  }
  // Without a rival that counts, the given start stands even if a pass made for another table
  // found no word naming it.
  if (!passMade || !needsCount(found)) {
    found.how = TableFound::AsGiven;
    return;
  }
  if (byWords.verdict == NamedVerdict::One && named.front()->start == found.given) {
    found.how = TableFound::AsGiven;
    return;
  }
  // Without a given start there is nothing to contradict, so the start is taken without a note,
  // unlike the Moved case below.
  if (byWords.verdict == NamedVerdict::One && !found.given) {
    found.how = TableFound::Pointed;
    found.start = named.front()->start;
    return;
  }
  if (byWords.verdict == NamedVerdict::One) {
    found.how = TableFound::Moved;
    found.start = named.front()->start;
    found.note = "the " + name + " table moved: the game's words name " + hexText(*found.start) +
                 ", not the data folder's " + givenText + "; it is read there";
    return;
  }
  if (byWords.verdict == NamedVerdict::None) {
    found.how = found.given ? TableFound::Unnamed : TableFound::NotGiven;
    found.note = "no word of the file names any start of the " + name + " table; the data " +
                 "folder's " + givenText + " is read";
    return;
  }
  found.how = TableFound::Ambiguous;
  // With no given start, the first named one in candidate order is used for reading; the refusal
  // below still applies.
  if (!found.given)
    found.start = named.front()->start;
  std::string starts;
  for (const TableCandidate* candidate : named)
    starts += (starts.empty() ? "" : " and ") + hexText(candidate->start) + " (" +
              plural(*candidate->namingWords, "word", "words") + ")";
  // The flag to ask is that of the file which supplies this table: the offsets file if it has a
  // column there, else the tables file.
  const bool usersFile =
      found.table->offsetsColumn >= 0 ? options.usersOffsetsFile : options.usersTablesFile;
  const bool givenNamed = std::any_of(
      named.begin(), named.end(), [&](const TableCandidate* c) { return c->start == found.given; });
  // Both conditions are needed: a user's file that gives a start no word names does not settle
  // which of the named ones is right. Here how stays Ambiguous but refusal stays empty, so
  // refusals() reports nothing for this table.
  if (usersFile && givenNamed) {
    // Only the user can know which start the game reads; their own file says so.
    found.usersChoice = true;
    found.note = "the game's words name more than one start of the " + name + " table: " + starts +
                 "; the " + (found.table->offsetsColumn >= 0 ? "offsets" : "tables") +
                 " file of the user's data folder names " + givenText +
                 ", which is read and written";
    return;
  }
  found.note = "the game's words name more than one start of the " + name + " table: " + starts +
               "; the data folder's " + givenText + " is read";
  found.refusal = "the game's words name more than one start of the " + name + " table, " + starts +
                  ": no edit is written until an offsets file names the one the game " + "reads";
}

} // namespace

void addNamingWords(std::span<const std::uint8_t> bytes, std::span<const std::uint32_t> addresses,
                    std::span<int> counts) {
  // Groups of 16 words are first tested together, without branches, for any cartridge address
  // at all (a top byte of 0x08 or 0x09); most groups hold none, and only the others are
  // searched word by word.
  constexpr std::int64_t group = 16;
  // One to three bytes after the last whole word are left out. 70 bytes make 17 words: one group
  // of 16 tested together and a last word searched directly, since anyCartridgeAddress needs a
  // full group.
  const auto words = static_cast<std::int64_t>(bytes.size() / 4);
  for (std::int64_t first = 0; first < words; first += group) {
    const std::int64_t last = std::min(first + group, words);
    if (last - first == group && !anyCartridgeAddress(bytes.data() + first * 4))
      continue;
    for (std::int64_t i = first; i < last; ++i) {
      const std::uint32_t word = wordOf(bytes, i);
      if ((word >> 25) != (cartridgeAddress >> 25))
        continue;
      // The binary search is why addresses must be sorted. With {0x08001000, 0x08002000}, the word
      // 0x08002000 raises counts[1], and 0x08001800 lands on the same entry but fails the equality
      // test.
      const auto match = std::lower_bound(addresses.begin(), addresses.end(), word);
      if (match != addresses.end() && *match == word)
        ++counts[static_cast<std::size_t>(match - addresses.begin())];
    }
  }
}

// A candidate whose words were not counted is treated as unnamed. Counting starts named by 3 and 0
// words give One, with the first as the only entry.
NamedStarts namedStarts(std::span<const TableCandidate> candidates) {
  NamedStarts result;
  for (const TableCandidate& candidate : candidates)
    if (candidate.counts && candidate.namingWords.value_or(0) > 0)
      result.named.push_back(candidate.start);
  result.verdict = result.named.empty()       ? NamedVerdict::None
                   : result.named.size() == 1 ? NamedVerdict::One
                                              : NamedVerdict::Several;
  return result;
}

FoundTables findTables(RomSource& rom, const Game& game, const FinderOptions& options) {
  FoundTables result;
  for (const SpeciesTable& table : speciesTables())
    if (options.tables.empty() ||
        std::find(options.tables.begin(), options.tables.end(), table.key) != options.tables.end())
      result.tables.push_back(candidatesOf(rom, game, table, options.layout));

  bool anyNeedsCount = false;
  for (FoundTable& found : result.tables) {
    // A start nothing contradicts is not checked: clean games cost what they did.
    if (found.candidates.size() == 1 && found.given) {
      // The mark is still needed: the address list below, resolve and extents() pass over
      // candidates that do not count.
      found.candidates.front().counts = true;
      continue;
    }
    for (TableCandidate& candidate : found.candidates) {
      // The shape can be dereferenced because candidatesOf adds no candidate to a table the game
      // does not have.
      candidate.problem = recordsProblem(rom, *found.table, *tableShape(*found.table, game),
                                         candidate.start, found.extent, options);
      candidate.counts = candidate.problem.empty();
    }
    anyNeedsCount = anyNeedsCount || needsCount(found);
  }

  // One table in doubt is enough for a pass, which then counts for all tables at once, so the file
  // is not read again per table.
  if (anyNeedsCount || options.alwaysCount) {
    std::vector<std::uint32_t> addresses;
    for (const FoundTable& found : result.tables)
      for (const TableCandidate& candidate : found.candidates)
        if (candidate.counts)
          addresses.push_back(static_cast<std::uint32_t>(candidate.start + cartridgeAddress));
    // addNamingWords needs the addresses sorted and without duplicates. Two tables may share a
    // start; both then look up the same count below.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::vector<int> counts = countNamingWords(rom, addresses, options);
    for (FoundTable& found : result.tables)
      for (TableCandidate& candidate : found.candidates)
        if (candidate.counts) {
          // The same sum as when the list was built, so lower_bound finds this exact address and
          // not merely a neighbour.
          const auto address = static_cast<std::uint32_t>(candidate.start + cartridgeAddress);
          candidate.namingWords = counts[static_cast<std::size_t>(
              std::lower_bound(addresses.begin(), addresses.end(), address) - addresses.begin())];
        }
    result.passMade = true;
  }
  // Runs even when no pass was made, since resolve is also what fills in start for undisputed
  // tables.
  for (FoundTable& found : result.tables)
    resolve(found, result.passMade, options);
  return result;
}

std::string tableProblem(RomSource& rom, const SpeciesTable& table, const Game& game,
                         std::int64_t start, std::size_t typeCount) {
  const std::optional<TableShape> shape = tableShape(table, game);
  if (!shape)
    return "the game has no " + std::string(table.name) + " table";
  // The layout is left unset, so the records are checked in the game's own shape, matching the
  // extent passed below.
  FinderOptions options;
  options.typeCount = typeCount;
  return recordsProblem(rom, table, *shape, start, shape->extent(), options);
}

// Works on its own copy of the game, so the caller's is unchanged; a table without a found start
// keeps whatever the data files gave.
Game withFoundStarts(Game game, const FoundTables& found) {
  for (const FoundTable& table : found.tables)
    if (table.start)
      setStart(game, *table.table, *table.start);
  return game;
}

std::string foundText(const FoundTable& found) {
  if (found.extent == 0)
    return "none (the game has no such table)";
  if (!found.start)
    return "none (the data folder gives no table and no word names one)";
  std::string text = hexText(*found.start);
  const TableCandidate* used = found.candidateAt(*found.start);
  if (used != nullptr && !used->proposedBy.empty()) {
    // Joins the proposers as a sentence would: "a", "a and b", "a, b and c".
    std::string by;
    for (std::size_t i = 0; i < used->proposedBy.size(); ++i)
      by += (i == 0 ? "" : i + 1 == used->proposedBy.size() ? " and " : ", ") + used->proposedBy[i];
    text += " (" + by + ")";
  }
  // The count is shown only if a pass was made; a missing count is not the same as zero, which
  // means that the words were searched and none matched.
  if (used != nullptr && used->namingWords)
    text += *used->namingWords == 0 ? ", no word names it"
                                    : ", named by " + plural(*used->namingWords, "word", "words");
  // Each rival is listed with its first proposer and either the reason it does not count or its
  // word count, so the user can see why it was passed over.
  for (const TableCandidate& other : found.candidates) {
    if (other.start == *found.start || other.proposedBy.empty())
      continue;
    text += "; " + other.proposedBy.front() + " names " + hexText(other.start);
    if (!other.counts)
      text += ", which does not count: " + other.problem;
    else if (other.namingWords)
      text += *other.namingWords == 0 ? ", which no word names"
                                      : ", named by " + plural(*other.namingWords, "word", "words");
  }
  if (!found.note.empty())
    text += "; " + found.note;
  return text;
}

} // namespace vendrel
