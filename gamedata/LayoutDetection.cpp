/*
 * Works out from a ROM's own bytes where its tables start, how many species and moves it holds and
 * what shape its records have. pointedStarts follows address words in the ROM before it falls back
 * on starts given elsewhere. detectLayout begins with the clean layout and measures the evolution
 * stride; when expansionReason finds a reason, it also counts species and moves, tests the
 * learnset formats and checks the TM/HM rows. Findings gather in the layout's notes and reasons
 * for not accepting a shape in its refusals, so a caller has to look at the refusals before
 * relying on the layout.
 */
#include "gamedata/LayoutDetection.h"

#include "gamedata/CharacterTable.h"
#include "gamedata/HexText.h"
#include "gamedata/LayoutLearnset.h"
#include "gamedata/SpeciesTables.h"

#include <algorithm>
#include <array>

namespace vendrel {

namespace {

// The file offset a word at `at` names, when it is a cartridge address inside the file.
std::optional<std::int64_t> wordTarget(RomSource& rom, std::int64_t at) {
  if (!rom.holds(at, 4))
    return std::nullopt;
  const std::uint32_t word = rom.readDword(at);
  if (word < cartridgeAddress || word > lastCartridgeAddress)
    return std::nullopt;
  const std::int64_t target = std::int64_t{word} - cartridgeAddress;
  // The target must be a byte of the file, so an address exactly at the file's end is refused.
  return target < rom.size() ? std::optional(target) : std::nullopt;
}

// Tries the code words in order, then the header word, then the given start. A word that names no
// place inside the file is passed over, so one damaged word does not hide the next source. The
// given start is returned as it is, without a check against the file's size.
std::optional<std::int64_t> pointedStart(RomSource& rom, const Game& game,
                                         std::span<const std::int64_t> codeWords,
                                         std::optional<std::int64_t> headerWord,
                                         std::optional<std::int64_t> given) {
  if (hasKnownCodeWords(game.header))
    for (const std::int64_t at : codeWords)
      if (const auto target = wordTarget(rom, at))
        return target;
  if (headerWord && hasHeaderWords(game.header))
    if (const auto target = wordTarget(rom, *headerWord))
      return target;
  return given;
}

std::optional<std::int64_t> pointedStart(RomSource& rom, const Game& game, TableKey key) {
  const SpeciesTable& table = speciesTable(key);
  return pointedStart(rom, game, table.codeWords, table.headerWord, givenStart(table, game));
}

// The number of records from `start` that hold a name: one or more of the games' characters,
// the first no blank, ended by 0xFF inside the record.
int consecutiveNames(RomSource& rom, std::int64_t start, int recordSize) {
  constexpr int recordsPerBlock = 1024;
  std::vector<std::uint8_t> block;
  int count = 0;
  for (std::int64_t at = start; rom.holds(at, recordSize);) {
    // Takes whole records only, so a partial one at the end of the file is not counted. The loop
    // condition has made sure that one record fits, so the block is not empty and `at` moves
    // forward.
    const std::int64_t records =
        std::min<std::int64_t>(recordsPerBlock, (rom.size() - at) / recordSize);
    block.resize(static_cast<std::size_t>(records * recordSize));
    rom.read(at, block);
    for (std::int64_t i = 0; i < records; ++i) {
      const std::span<const std::uint8_t> record = std::span<const std::uint8_t>(block).subspan(
          static_cast<std::size_t>(i * recordSize), static_cast<std::size_t>(recordSize));
      const GameText name = decodeGameText(record);
      // The first record that is no name ends the count, so the result is an unbroken run from
      // record 0 and can serve as a number of ids. An empty name ends it too.
      if (!name.ended || name.unknownBytes > 0 || record[0] == gameTextEnd || record[0] == 0x00)
        return count;
      ++count;
    }
    at += records * recordSize;
  }
  return count;
}

bool insideFile(RomSource& rom, std::uint32_t pointer) {
  return pointer >= cartridgeAddress && pointer <= lastCartridgeAddress &&
         std::int64_t{pointer} - cartridgeAddress < rom.size();
}

// The learnset pointers of species 0 up to `count`, stopping before the first that names no
// place inside the file.
std::vector<std::uint32_t> validLearnsetPointers(RomSource& rom, std::int64_t start, int count) {
  std::vector<std::uint32_t> pointers;
  if (start < 0 || start >= rom.size())
    return pointers;
  // Limits the entries to the pointers that fit before the end of the file, so the single read
  // below stays inside it.
  const std::int64_t entries =
      std::min<std::int64_t>(count, (rom.size() - start) / learnsetPointerSize);
  if (entries <= 0)
    return pointers;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entries * learnsetPointerSize));
  rom.read(start, bytes);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const std::uint32_t pointer = std::uint32_t{bytes[i]} | std::uint32_t{bytes[i + 1]} << 8 |
                                  std::uint32_t{bytes[i + 2]} << 16 |
                                  std::uint32_t{bytes[i + 3]} << 24;
    // Stops instead of skipping, because the index in `pointers` is the species id; leaving one
    // out would shift all later species.
    if (!insideFile(rom, pointer))
      break;
    pointers.push_back(pointer);
  }
  return pointers;
}

// The indexes matter: detectLearnsetFormat keeps its results in arrays of the same order and
// refers to 2-byte words as 0, 3-byte entries as 1 and 4-byte entries as 2.
constexpr std::array<LearnsetFormat, 3> allFormats = {
    LearnsetFormat::Words2, LearnsetFormat::Entries3, LearnsetFormat::Entries4};

// The one format in which every list decodes; a refusal when none or several do.
void detectLearnsetFormat(RomSource& rom, const std::vector<std::uint32_t>& pointers,
                          RomLayout& layout) {
  // Each format counts as fitting until one list fails in it, and is not tried again after that.
  // layout.moveCount must be set before, since decoding uses it, and the pointers must lie inside
  // the file, as validLearnsetPointers leaves them.
  std::array<bool, 3> decodes = {true, true, true};
  std::array<std::string, 3> firstProblem;
  bool fourByteEntries = false; // some list holds an entry when read as 4-byte entries
  std::vector<std::uint8_t> bytes;
  for (std::size_t id = 0; id < pointers.size(); ++id) {
    const std::int64_t start = std::int64_t{pointers[id]} - cartridgeAddress;
    // One read serves all three formats, cut short where the list lies near the end of the file.
    bytes.resize(static_cast<std::size_t>(
        std::min(learnsetReadLimit(LearnsetFormat::Entries4), rom.size() - start)));
    rom.read(start, bytes);
    for (std::size_t f = 0; f < allFormats.size(); ++f) {
      if (!decodes[f])
        continue;
      const DecodedLearnset list = decodeLearnset(bytes, allFormats[f], layout.moveCount);
      if (!list.problem.empty()) {
        decodes[f] = false;
        firstProblem[f] = "species " + std::to_string(id) + ": " + list.problem;
      } else if (allFormats[f] == LearnsetFormat::Entries4 && !list.entries.empty()) {
        fourByteEntries = true;
      }
    }
    // With no format left, further lists cannot change the result, and each format already has its
    // first problem for the refusal.
    if (std::none_of(decodes.begin(), decodes.end(), [](bool d) { return d; }))
      break;
  }
  // Every 4-byte list also reads as 2-byte words (the move, then the level as a level-0 entry,
  // then the end), so those two alone are told apart by the lists that hold entries: a list
  // of 2-byte words reads as 4-byte entries only when each second word is below 101.
  if (decodes[0] && !decodes[1] && decodes[2] && fourByteEntries) {
    decodes[0] = false;
    layout.notes.push_back("the learnsets also read as 2-byte words, as every list of 4-byte "
                           "entries does");
  }
  // If 2-byte words and 4-byte entries both fit but no list held an entry, both are still set
  // here, and the format is refused as ambiguous.
  std::vector<LearnsetFormat> fitting;
  for (std::size_t f = 0; f < allFormats.size(); ++f)
    if (decodes[f])
      fitting.push_back(allFormats[f]);
  if (fitting.size() == 1) {
    layout.learnsetFormat = fitting.front();
    layout.notes.push_back("every learnset decodes as " +
                           std::string(learnsetFormatName(fitting.front())) +
                           " and in no other format");
    return;
  }
  // Reached when no format or more than one fits. learnsetFormat keeps its earlier value, so this
  // flag has to be read before it.
  layout.learnsetFormatDecided = false;
  if (fitting.empty()) {
    std::string why;
    for (std::size_t f = 0; f < allFormats.size(); ++f)
      why += std::string(f == 0 ? "" : "; ") + std::string(learnsetFormatName(allFormats[f])) +
             " (" + firstProblem[f] + ")";
    layout.refusals.push_back("the learnsets decode in no format: " + why +
                              "; the format is not guessed");
    return;
  }
  std::string formats;
  for (std::size_t i = 0; i < fitting.size(); ++i)
    formats += std::string(i == 0 ? "" : " and ") + std::string(learnsetFormatName(fitting[i]));
  layout.refusals.push_back("every learnset decodes as " + formats + ": the format is not guessed");
}

// The TM move list: move ids up to the first 0 or one not below the move count.
std::vector<std::uint16_t> readTmMoves(RomSource& rom, std::int64_t start, int moveCount,
                                       int longest) {
  std::vector<std::uint16_t> moves;
  // The limit lets one move more than `longest` through: with 128 flags the list stops at 129
  // moves. A list that is too long therefore stays visible as such to checkTmHmRows instead of
  // being cut to a size that seems to fit.
  for (std::int64_t at = start; rom.holds(at, 2) && static_cast<int>(moves.size()) <= longest;
       at += 2) {
    const std::uint16_t move = rom.readWord(at);
    if (move == 0 || move >= moveCount)
      break;
    moves.push_back(move);
  }
  return moves;
}

// The 16-byte TM/HM rows, accepted when no row sets a bit past the TM move list.
void checkTmHmRows(RomSource& rom, const LayoutStarts& starts, RomLayout& layout) {
  // Needs tmHmRowSize, speciesCount and tmMoves filled in already. The tests build on one another,
  // and the first that fails adds its refusal and returns.
  const int flags = layout.machineFlags();
  if (!starts.tmMoves) {
    layout.refusals.push_back("no TM move list is known for this game: the TM/HM rows of " +
                              std::to_string(layout.tmHmRowSize) + " bytes cannot be checked");
    return;
  }
  if (layout.tmMoves.empty()) {
    layout.refusals.push_back("the TM move list at " + hexText(*starts.tmMoves) +
                              " holds no move: the TM/HM rows of " +
                              std::to_string(layout.tmHmRowSize) + " bytes cannot be checked");
    return;
  }
  if (flags > layout.tmHmRowSize * 8) {
    layout.refusals.push_back("the TM move list at " + hexText(*starts.tmMoves) + " names " +
                              std::to_string(flags) + " machines, more than a row of " +
                              std::to_string(layout.tmHmRowSize) + " bytes holds");
    return;
  }
  // With no species there are no rows to read. detectExpandedShapes has then already added a
  // refusal about the species.
  const std::int64_t extent = std::int64_t{layout.tmHmRowSize} * layout.speciesCount;
  if (extent == 0)
    return;
  if (!starts.tmHm || !rom.holds(*starts.tmHm, extent)) {
    layout.refusals.push_back("the TM/HM table of " + std::to_string(layout.speciesCount) +
                              " rows of " + std::to_string(layout.tmHmRowSize) +
                              " bytes lies outside the file");
    return;
  }
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(extent));
  rom.read(*starts.tmHm, rows);
  const auto rowSize = static_cast<std::size_t>(layout.tmHmRowSize);
  for (std::size_t id = 0; id < static_cast<std::size_t>(layout.speciesCount); ++id)
    for (std::size_t bit = static_cast<std::size_t>(flags); bit < rowSize * 8; ++bit)
      if ((rows[id * rowSize + bit / 8] >> (bit % 8) & 1) != 0) {
        layout.refusals.push_back("the TM/HM row of species " + std::to_string(id) + " sets bit " +
                                  std::to_string(bit) + ", past the " + std::to_string(flags) +
                                  " machines of the TM move list at " + hexText(*starts.tmMoves) +
                                  ": rows of " + std::to_string(layout.tmHmRowSize) +
                                  " bytes are not accepted");
        return;
      }
}

// The order matters: the move count is needed to decode learnsets and to read the TM move list,
// and the species count and that list are needed to check the TM/HM rows.
void detectExpandedShapes(RomSource& rom, const LayoutStarts& starts, RomLayout& layout) {
  if (starts.moveNames) {
    const int moves = consecutiveNames(rom, *starts.moveNames, moveNameSize);
    // A count below the clean one is raised to it, so a name that does not decode early in the
    // table cannot make ordinary moves invalid. The upper bound keeps the count within 16 bits,
    // the size of a move id in the TM move list.
    layout.moveCount = std::clamp(moves, moveCount, 0xFFFF);
  }
  if (!starts.speciesNames) {
    layout.refusals.push_back("no species-name table is known: the species cannot be counted");
  } else {
    const int names = consecutiveNames(rom, *starts.speciesNames, speciesNameSize);
    // A species counts when it has both a name and a valid pointer: 500 names with 450 valid
    // pointers give 450 species. Without a known pointer table the count is 0 and is refused
    // below.
    const std::vector<std::uint32_t> pointers =
        starts.learnsetPointers ? validLearnsetPointers(rom, *starts.learnsetPointers, names)
                                : std::vector<std::uint32_t>{};
    layout.speciesCount = static_cast<int>(pointers.size());
    layout.notes.push_back(std::to_string(names) + " names in the species-name table at " +
                           hexText(*starts.speciesNames) + ", " + std::to_string(pointers.size()) +
                           " valid learnset pointers");
    // Ids start at 0, so a count of 5 means species 0 to 4. The learnset formats are not tested on
    // so few lists.
    if (layout.speciesCount <= 5)
      layout.refusals.push_back("only " + std::to_string(layout.speciesCount) +
                                " species have a name and a valid learnset pointer");
    else
      detectLearnsetFormat(rom, pointers, layout);
  }
  // These widths are taken as given for an expanded ROM, not measured. The TM/HM width must be set
  // before the two calls below, which derive their limits from it.
  layout.tmHmRowSize = 16;
  layout.tutorRowSize = 16;
  layout.hiddenAbility = true;
  if (starts.tmMoves)
    layout.tmMoves = readTmMoves(rom, *starts.tmMoves, layout.moveCount, layout.tmHmRowSize * 8);
  checkTmHmRows(rom, starts, layout);
}

} // namespace

LayoutStarts pointedStarts(RomSource& rom, const Game& game) {
  LayoutStarts starts;
  starts.speciesNames = pointedStart(rom, game, TableKey::SpeciesNames);
  starts.moveNames = pointedStart(rom, game, TableKey::MoveNames);
  starts.baseStats = pointedStart(rom, game, TableKey::BaseStats);
  starts.evolutions = pointedStart(rom, game, TableKey::Evolutions);
  starts.learnsetPointers = pointedStart(rom, game, TableKey::LearnsetPointers);
  starts.tmHm = pointedStart(rom, game, TableKey::TmHm);
  const std::array<std::int64_t, 1> tutorWords = {tutorCodeWord};
  // The tutor table has no header word, so without a usable code word its start comes from the
  // game's tables file, or stays empty.
  starts.tutor = pointedStart(rom, game, tutorWords, std::nullopt,
                              game.tables.tutorCompatibility
                                  ? std::optional(game.tables.tutorCompatibility->start)
                                  : std::nullopt);
  const std::array<std::int64_t, 1> tmWords = {tmMovesCodeWord};
  // The clean start is a fallback just for games whose code words are known. For another game the
  // result stays empty, which checkTmHmRows would report as no known list.
  starts.tmMoves =
      pointedStart(rom, game, tmWords, std::nullopt,
                   hasKnownCodeWords(game.header) ? std::optional<std::int64_t>(cleanTmMovesStart)
                                                  : std::nullopt);
  return starts;
}

// Starts that were found replace those of the offsets file, and each one that is missing keeps the
// file's value. The tutor start has no such value and stays optional.
LayoutTableStarts readerStarts(const LayoutStarts& starts, const Game& game) {
  LayoutTableStarts reader{game.starts, starts.tutor};
  reader.starts.baseStats = starts.baseStats.value_or(game.starts.baseStats);
  reader.starts.evolutions = starts.evolutions.value_or(game.starts.evolutions);
  reader.starts.learnsetPointers = starts.learnsetPointers.value_or(game.starts.learnsetPointers);
  reader.starts.tmHm = starts.tmHm.value_or(game.starts.tmHm);
  return reader;
}

// An empty result means the ROM is not expanded; detectLayout tests for just that. Size and marker
// each suffice, and when both apply the two reasons are joined with "and".
std::string expansionReason(RomSource& rom, const RomHeader& header) {
  // The expansions read are FireRed 1.0's, whose code words name the TM move list and the tutor
  // table; a larger file of another game keeps the clean shapes, for the window and the CLI.
  if (!hasKnownCodeWords(header))
    return "";
  std::string reason;
  if (rom.size() > largestCleanFile)
    reason = "the file is larger than 16 MiB";
  if (rom.holds(expansionMarkerStart, 10)) {
    std::array<std::uint8_t, 10> marker{};
    rom.read(expansionMarkerStart, marker);
    bool found = true;
    // The marker is the byte pair C0 46 five times over; one differing byte means it is absent.
    for (std::size_t i = 0; i < marker.size(); i += 2)
      found = found && marker[i] == 0xC0 && marker[i + 1] == 0x46;
    if (found)
      reason += (reason.empty() ? "" : " and ") + std::string("the expansion marker at ") +
                hexText(expansionMarkerStart);
  }
  return reason;
}

// Looks at the first evolution of species 1, 2 and 4 under each stride and expects method 4 at its
// start and the known target 4 bytes on. Species 4 begins at entry 20 with 5 evolutions per
// species, at 32 with 8 and at 64 with 16, so a wrong stride reads other entries.
int evolutionStride(RomSource& rom, std::optional<std::int64_t> start, std::string& note) {
  struct Step {
    int species, target;
  };
  constexpr std::array<Step, 3> steps = {{{1, 2}, {2, 3}, {4, 5}}};
  constexpr std::array<int, 3> strides = {5, 8, 16};
  std::vector<int> matching;
  for (const int stride : strides) {
    // Without a start no stride can match, and the function ends with the default and its note.
    bool all = start.has_value();
    for (const Step& step : steps) {
      if (!all)
        break;
      const std::int64_t at = *start + std::int64_t{evolutionEntrySize} * stride * step.species;
      all = rom.holds(at, evolutionEntrySize) && rom.readWord(at) == 4 &&
            rom.readWord(at + 4) == step.target;
    }
    if (all)
      matching.push_back(stride);
  }
  // A single match decides. None or several give evolutionSlots, with the reason in `note` but
  // without a refusal, so the ROM can still be read.
  if (matching.size() == 1) {
    note = std::to_string(matching.front()) + " evolutions per species: species 1, 2 and 4 " +
           "evolve by level into 2, 3 and 5 at that stride";
    return matching.front();
  }
  note = matching.empty()
             ? "no stride of 5, 8 or 16 evolutions shows species 1, 2 and 4 "
               "evolving by level into 2, 3 and 5; 5 are read"
             : "more than one stride of evolutions fits species 1, 2 and 4; 5 are read";
  return evolutionSlots;
}

// The stride is measured for clean ROMs too, while the other shapes keep their clean values unless
// the ROM is expanded. `header` and `starts` must belong to `rom`.
RomLayout detectLayout(RomSource& rom, const RomHeader& header, const LayoutStarts& starts) {
  RomLayout layout = cleanLayout(header.gameCode);
  layout.expandedBecause = expansionReason(rom, header);
  layout.expanded = !layout.expandedBecause.empty();
  std::string strideNote;
  layout.evolutionsPerSpecies = evolutionStride(rom, starts.evolutions, strideNote);
  layout.notes.push_back(strideNote);
  if (layout.expanded)
    detectExpandedShapes(rom, starts, layout);
  // Runs last, when the row sizes are final, and adds to the refusals of the earlier steps instead
  // of replacing them.
  const std::vector<std::string> rows = rowSizeProblems(layout);
  layout.refusals.insert(layout.refusals.end(), rows.begin(), rows.end());
  return layout;
}

RomLayout detectLayout(RomSource& rom, const Game& game) {
  return detectLayout(rom, game.header, pointedStarts(rom, game));
}

// Tests the sizes alone, without reading the ROM, and reports each bad one, so several problems
// can come back at once. A tutor row size of 0 passes.
std::vector<std::string> rowSizeProblems(const RomLayout& layout) {
  std::vector<std::string> problems;
  if (layout.tmHmRowSize != 8 && layout.tmHmRowSize != 16)
    problems.push_back("TM/HM rows of " + std::to_string(layout.tmHmRowSize) +
                       " bytes are not read (8 or 16)");
  if (layout.tutorRowSize != 0 && layout.tutorRowSize != 2 && layout.tutorRowSize != 4 &&
      layout.tutorRowSize != 16)
    problems.push_back("tutor rows of " + std::to_string(layout.tutorRowSize) +
                       " bytes are not read (2, 4 or 16)");
  if (layout.evolutionsPerSpecies != 5 && layout.evolutionsPerSpecies != 8 &&
      layout.evolutionsPerSpecies != 16)
    problems.push_back(std::to_string(layout.evolutionsPerSpecies) +
                       " evolutions per species are not read (5, 8 or 16)");
  return problems;
}

} // namespace vendrel
